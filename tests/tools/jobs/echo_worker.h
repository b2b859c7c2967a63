// A worker of no render for the pool's tests: the test binary run as `zelvane worker` serves
// jobs whose request is a text of a word and its argument, so that a test says in its request
// what the worker does.
//   echo TEXT      TEXT as the result's bytes, through the pipe
//   shared TEXT    TEXT into the shared memory where there is room, else through the pipe
//   fail TEXT      fails the job with TEXT as the reason
//   exit N         ends the process with status N in the middle of the job
//   sleep MS       MS milliseconds, then "slept" as the result
//   progress D/T   D of T done after a pause longer than the worker's progress interval
//   header N       a result with a header of N bytes instead of kEchoHeader
//   lie N          a reply of N bytes put in the shared memory, sent past the worker's loop
#pragma once

#include <string>

namespace zv::test {

inline const std::string kEchoHeader = "HDR!";

// Whether argv asks for the worker; its exit status when it does.
bool IsEchoWorker(int argc, char** argv);
int EchoWorkerMain();

}  // namespace zv::test
