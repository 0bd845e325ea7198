// Which host device each COM port is, fixed at start-up: GLYTAB_COMn when
// set; else the kernel's /dev/ttyS(n-1) when a UART is behind it; the COM
// numbers left go to the USB serial adapters present (their
// /dev/serial/by-id links in name order, then /dev/ttyUSB* and
// /dev/ttyACM* that no link names). The tests install their own factory,
// or point the default at a fake /dev and /sys tree.
#include "platform/uart/hostfactory.h"
#include "platform/uart/ttyline.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string devRoot = "/dev";
std::string sysRoot = "/sys";
std::string comPath[4]; // "" where the port has no device
std::string stable[4];  // an adapter's by-id link, found at its first open
bool mapped = false;

std::string Real(const std::string& p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

bool Present(const std::string& p)
{
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0;
}

// The kernel lists its ttyS ports whether or not a UART is there; type 0
// (unknown) means none.
bool HasUart(int n)
{
    char name[64];
    snprintf(name, sizeof name, "/class/tty/ttyS%d/type", n);
    FILE* f = fopen((sysRoot + name).c_str(), "r");
    if (!f)
        return false;
    int type = 0;
    if (fscanf(f, "%d", &type) != 1)
        type = 0;
    fclose(f);
    return type != 0;
}

std::vector<std::string> Entries(const std::string& dir, const char* prefix)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d))
            if (e->d_name[0] != '.' && strncmp(e->d_name, prefix, strlen(prefix)) == 0)
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// ttyUSB2 before ttyUSB10.
bool NumberOrder(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::vector<std::string> Adapters()
{
    std::vector<std::string> out, seen;
    std::vector<std::string> links = Entries(devRoot + "/serial/by-id", "");
    std::sort(links.begin(), links.end());
    for (const std::string& l : links) {
        std::string p = devRoot + "/serial/by-id/" + l;
        std::string r = Real(p);
        if (r.empty())
            continue;
        out.push_back(p);
        seen.push_back(r);
    }
    for (const char* kind : {"ttyUSB", "ttyACM"}) {
        std::vector<std::string> names = Entries(devRoot, kind);
        std::sort(names.begin(), names.end(), NumberOrder);
        for (const std::string& n : names) {
            std::string p = devRoot + "/" + n;
            if (std::find(seen.begin(), seen.end(), Real(p)) == seen.end()) {
                out.push_back(p);
                seen.push_back(Real(p));
            }
        }
    }
    return out;
}

void Map()
{
    std::vector<std::string> used;
    for (int i = 0; i < 4; i++) {
        char name[32];
        snprintf(name, sizeof name, "GLYTAB_COM%d", i + 1);
        const char* env = getenv(name);
        comPath[i].clear();
        if (env && *env)
            comPath[i] = env;
        else if (HasUart(i))
            comPath[i] = devRoot + "/ttyS" + std::to_string(i);
        if (!comPath[i].empty())
            used.push_back(Real(comPath[i]));
    }
    std::vector<std::string> adapters = Adapters();
    size_t next = 0;
    for (int i = 0; i < 4; i++) {
        if (!comPath[i].empty())
            continue;
        while (next < adapters.size() &&
               std::find(used.begin(), used.end(), Real(adapters[next])) != used.end())
            next++;
        if (next < adapters.size())
            comPath[i] = adapters[next++];
    }
    mapped = true;
}

const std::string& DevicePath(int com)
{
    if (!mapped)
        Map();
    return comPath[com & 3];
}

// A line that comes back is looked for under its by-id link when it has
// one, whatever ttyUSB number the kernel gives it this time.
HostLine* DefaultMake(int com)
{
    const std::string& p = DevicePath(com);
    if (p.empty())
        return nullptr;
    // the first open is of the path as given, so that messages name it
    std::string& s = stable[com & 3];
    if (s.empty()) {
        s = HostStableLink(p);
        return NewTtyLine(p);
    }
    return NewTtyLine(s);
}

bool DefaultExists(int com) { return Present(DevicePath(com)); }

std::string DefaultPath(int com) { return DevicePath(com); }

const HostLineFactory defaultFactory = {DefaultMake, DefaultExists, DefaultPath};
const HostLineFactory* current = &defaultFactory;

} // namespace

const HostLineFactory* HostFactory() { return current; }

std::string HostDevicePath(int com) { return current->path ? current->path(com) : std::string(); }

// "path: reason" for a COM port that has no usable device at all.
std::string HostMissingText(int com)
{
    std::string p = HostDevicePath(com);
    char name[120];
    if (p.empty()) {
        snprintf(name, sizeof name,
                 "COM%d: no serial device; plug in the adapter or set GLYTAB_COM%d", com + 1,
                 com + 1);
        return name;
    }
    return TtyErrorText(p, Present(p) ? ENODEV : ENOENT);
}

// For an adapter: the /dev/serial/by-id link that names the same device,
// which stays when the kernel gives the replugged adapter another number.
std::string HostStableLink(const std::string& path)
{
    std::string r = Real(path);
    std::string base = r.substr(r.rfind('/') + 1);
    if (r.empty() || (base.rfind("ttyUSB", 0) != 0 && base.rfind("ttyACM", 0) != 0))
        return std::string();
    std::string dir = devRoot + "/serial/by-id/";
    if (path.rfind(dir, 0) == 0)
        return path;
    std::vector<std::string> links = Entries(devRoot + "/serial/by-id", "");
    std::sort(links.begin(), links.end());
    for (const std::string& l : links)
        if (Real(dir + l) == r)
            return dir + l;
    return std::string();
}

void SetHostLineFactory(const HostLineFactory* f)
{
    current = f ? f : &defaultFactory;
    mapped = false;
    for (std::string& s : stable)
        s.clear();
}

void SetHostRoots(const char* dev, const char* sys)
{
    devRoot = dev ? dev : "/dev";
    sysRoot = sys ? sys : "/sys";
    mapped = false;
    for (std::string& s : stable)
        s.clear();
}
