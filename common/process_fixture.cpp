// Test fixture for the process runner: one misbehaviour per mode.
//   echo            copy stdin to stdout
//   exit N          write "out" and "err", exit with status N
//   hang            sleep forever without reading
//   flood           write to stdout forever
//   segv            die by SIGSEGV
//   no-read         never read stdin; print "done" and exit 0
//   stack-limit     print the soft RLIMIT_STACK in bytes
//   lines           answer each input line "x" with "got x", flushing each
//   linger          close stdout and stderr, then sleep forever
//   setup           print the CPUs it may run on and whether SIGPIPE is at its default
//   with-child      start a child that sleeps, print its pid, then sleep forever
//   spin            use CPU time forever
//   spin-thread     use CPU time forever on a second thread, the main one waiting for it
//   hold MIB [child] touch MIB MiB (in a forked child with "child"), hold it 300 ms, then
//                   print the soft RLIMIT_RSS in bytes ("unlimited" without one)
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "echo") {
    std::cout << std::cin.rdbuf();
  } else if (mode == "exit" && argc == 3) {
    std::cout << "out";
    std::cerr << "err";
    return std::atoi(argv[2]);
  } else if (mode == "hang") {
    for (;;) pause();
  } else if (mode == "flood") {
    std::string chunk(4096, 'x');
    for (;;) std::fwrite(chunk.data(), 1, chunk.size(), stdout);
  } else if (mode == "segv") {
    signal(SIGSEGV, SIG_DFL);  // past any handler a sanitizer installed
    raise(SIGSEGV);
  } else if (mode == "no-read") {
    std::cout << "done\n";
  } else if (mode == "stack-limit") {
    rlimit lim{};
    getrlimit(RLIMIT_STACK, &lim);
    std::cout << lim.rlim_cur << '\n';
  } else if (mode == "lines") {
    std::string line;
    while (std::getline(std::cin, line)) std::cout << "got " << line << std::endl;
  } else if (mode == "setup") {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    std::cout << CPU_COUNT(&set) << " cpus, sigpipe " << (now.sa_handler == SIG_DFL ? "default" : "changed") << '\n';
  } else if (mode == "spin-thread") {
    std::thread([] {
      volatile unsigned long turns = 0;
      for (;;) turns = turns + 1;
    }).join();
  } else if (mode == "spin") {
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1;
  } else if (mode == "with-child") {
    const pid_t pid = fork();
    if (pid == 0) {
      for (;;) pause();
    }
    std::cout << pid << std::endl;
    for (;;) pause();
  } else if (mode == "where") {
    // Its working folder, then its whole environment, a line each.
    char here[4096];
    std::cout << (getcwd(here, sizeof here) ? here : "?") << '\n';
    for (char** e = environ; *e; ++e) std::cout << *e << '\n';
  } else if (mode == "linger") {
    fclose(stdout);
    fclose(stderr);
    for (;;) pause();
  } else if (mode == "hold" && argc >= 3) {
    const std::size_t bytes = std::strtoul(argv[2], nullptr, 10) << 20;
    const bool in_child = argc == 4 && std::string(argv[3]) == "child";
    const auto touch_and_hold = [bytes] {
      std::vector<char> block(bytes);
      for (std::size_t i = 0; i < bytes; i += 4096) block[i] = static_cast<char>(i >> 12);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return block[bytes / 2];
    };
    if (in_child) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile char sink = touch_and_hold();
        (void)sink;
        _exit(0);
      }
      int status = 0;
      waitpid(pid, &status, 0);
    } else {
      volatile char sink = touch_and_hold();
      (void)sink;
    }
    rlimit lim{};
    getrlimit(RLIMIT_RSS, &lim);
    if (lim.rlim_cur == RLIM_INFINITY) {
      std::cout << "unlimited\n";
    } else {
      std::cout << lim.rlim_cur << '\n';
    }
  } else {
    return 2;
  }
  return 0;
}
