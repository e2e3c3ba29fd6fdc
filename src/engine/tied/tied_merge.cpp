/*
 * Numbers the pieces by exact normal through an ordered map.
 */
#include "engine/tied/tied_merge.h"

#include <map>

std::vector<std::size_t> MergePieces(const std::vector<TiedPiece>& pieces, std::size_t& count) {
    std::vector<std::size_t> hyperplane(pieces.size());
    std::map<exact::Row, std::size_t> byNormal;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The size is read before the insertion, so normals A, B, A give 0, 1, 0.
        hyperplane[i] = byNormal.emplace(pieces[i].normal, byNormal.size()).first->second;
    }
    count = byNormal.size();
    return hyperplane;
}
