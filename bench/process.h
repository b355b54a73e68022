// Child processes of the benchmark: the responder, and the program itself
// run again under callgrind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// The folder of the running program.
std::string ProgramFolder();
std::string ProgramPath();

// Starts program with args; its standard output is read up to the first
// line feed into firstLine. The process id, or -1.
pid_t StartReadingFirstLine(const std::string& program, const std::vector<std::string>& args,
                            std::string* firstLine);
// Stops the process by its id and reaps it.
void Stop(pid_t pid);

// Runs a program found on PATH with its output discarded; its exit status,
// or -1 when it could not be started.
int RunQuietly(const std::vector<std::string>& args);
bool OnPath(const std::string& program);

}  // namespace bench
