#include "output/numeric_locale.h"

namespace quorvel_output {

CNumericLocale::CNumericLocale() {
    cLocale_ = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // Without a locale object (out of memory) the thread's locale stays; the
    // output is then only as good as the host's LC_NUMERIC.
    if (cLocale_ != static_cast<locale_t>(0)) previous_ = uselocale(cLocale_);
}

CNumericLocale::~CNumericLocale() {
    if (cLocale_ == static_cast<locale_t>(0)) return;
    uselocale(previous_);
    freelocale(cLocale_);
}

}  // namespace quorvel_output
