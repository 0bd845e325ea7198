// A CUPS scheduler of the test's own, for the tests that print: a fresh
// ServerRoot whose cupsd listens on a local socket only, with this process
// (and the client tools it runs) pointed at it; and the far end of a raw
// queue, a listener on 127.0.0.1 that takes one job's bytes.
#pragma once
#include <string>
#include <utility>
#include <vector>

class TestCupsd {
  public:
    TestCupsd() = default;
    TestCupsd(const TestCupsd&) = delete;
    TestCupsd& operator=(const TestCupsd&) = delete;
    ~TestCupsd() { Stop(); }

    // false, with the reason, when cupsd does not come up (not installed,
    // no place for its files, or it refuses the configuration).
    bool Start(std::string* why);
    // Stops the scheduler, removes its files and gives back CUPS_SERVER,
    // HOME, LPDEST and PRINTER as they were.
    void Stop();

    // Runs a CUPS client tool (lpadmin, lp, ...) against the scheduler:
    // its exit status, with what it wrote in out.
    int Run(const std::vector<std::string>& argv, std::string* out);

    const std::string& Root() const { return root_; }

  private:
    std::string root_;
    int pid_ = -1;
    int pidfd_ = -1;
    std::vector<std::pair<std::string, std::string>> savedEnv_; // name, value ("\0": unset)
};

// A printer's socket on 127.0.0.1 (the port the system gave), for a
// socket:// device.
class RawListener {
  public:
    RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;
    ~RawListener();

    bool Ok() const { return fd_ >= 0; }
    int Port() const { return port_; }
    std::string Uri() const;
    // One connection's bytes up to its end; false when none came, or it
    // did not end, within timeoutMs.
    bool Receive(int timeoutMs, std::string* bytes);

  private:
    int fd_ = -1;
    int port_ = 0;
};
