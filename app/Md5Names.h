#pragma once
// MD5 digests and their hexadecimal text, for the names of cached renders.
// The foundation layer computes them; the application names them here.

#include "platform/foundation/Md5.h"

namespace app {

using fnd::appendHexByte;
using fnd::hexStringOfDigest;
using fnd::Md5Digest;
using fnd::md5OfBytes;

}  // namespace app
