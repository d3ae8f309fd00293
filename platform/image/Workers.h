#pragma once
// Work on pixels shared out over the image workers: threads started once and
// kept, as many as libvips is allowed (the one budget for image work), so a
// call on a small picture pays no thread start-up.

#include <functional>

namespace img {

// Calls task(0, w) ... task(count - 1, w), each once, on the workers and the
// calling thread, and returns when every task is done. w (0 ... workerCount()
// - 1) names the thread running the task, for state kept per thread over a
// call; no two tasks run at once with the same w. Tasks are handed out in
// their order: a task may wait for tasks before it, never for one after.
// Tasks must not throw (they report failure themselves).
// A call made from inside a task runs its tasks on the calling thread (w 0),
// joined by any workers idle meanwhile (w 1 ...): a batch's last cells get
// the threads the others have left. A call made while another thread's call
// holds the workers runs its tasks on the calling thread alone.
void inParallel(int count, const std::function<void(int task, int worker)>& task);

// How many threads inParallel uses at most (libvips' worker count).
int workerCount();

}  // namespace img
