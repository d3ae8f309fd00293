#pragma once
// The composition guide's modes step in a ring.

namespace interaction {

// The mode after `index` among `count` modes: the first again past the last
// (or from an index that is out of range).
inline int nextGuideModeIndex(int index, int count) {
    const int next = index + 1;
    return next >= 0 && next < count ? next : 0;
}

}  // namespace interaction
