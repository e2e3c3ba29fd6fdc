#include "engine/setup/process_ag.h"
#include "engine/walk/face_ops.h"

bool ProcessAg::TryRemoveOneDoF(kFace& f, const Vector& r, int releasedFirst, int releasedEnd) const {
    FaceScratch<float> scratch;
    return TurnToNextTie(*this, f, r.coordinates, r.dimension, kSingleTurn, releasedFirst, releasedEnd, scratch);
}

kFace ProcessAg::RemoveOneDoF(kFace f, const Vector& r) const {
    // Without a crossing no tie can be recorded; the face comes back unchanged.
    TryRemoveOneDoF(f, r);
    return f;
}
