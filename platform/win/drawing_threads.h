#pragma once
// The threads the toolkit draws large images with. Its raster drawing splits
// a large image draw or conversion over the process's shared thread pool and
// waits for every piece; a piece handed to a thread that could not be made
// (the process is at the end of its address space) is never done, and the
// program's one event loop would wait for it for ever. So the pool's threads
// are all made while the program starts, where a failure ends the start-up
// with its message, and they live to the end of the process: a draw later on
// only ever hands its pieces to threads that exist.
namespace korv {

// Makes the pool's threads now and keeps them. Throws std::bad_alloc when
// they cannot all be made.
void StartDrawingThreads();

}  // namespace korv
