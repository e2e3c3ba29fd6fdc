#pragma once
#include <locale.h>

namespace quorvel_output {

// For its lifetime, makes the calling thread format numbers in the "C"
// locale, whatever the host passed to setlocale, so printf-style output always
// uses a decimal point. The thread's previous locale is restored on exit.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t cLocale_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace quorvel_output
