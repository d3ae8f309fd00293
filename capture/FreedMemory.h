#pragma once
// The pages of freed pictures handed back to the system between the photos
// of an output. The heap keeps freed buffers of up to hundreds of megabytes
// for reuse, in the arena of each thread that freed them (img::ensureVips
// says why); over a sequence of large pictures those kept pages would only
// add up to the peak.

namespace capture {

void releaseFreedMemory();

}  // namespace capture
