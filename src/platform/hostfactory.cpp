// Which host device each COM port is: GLYTAB_COMn names it, else the
// kernel's /dev/ttyS(n-1). The tests install their own factory.
#include "platform/hostline.h"
#include "platform/ttyline.h"
#include "platform/uart.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

std::string DevicePath(int com)
{
    char name[32];
    snprintf(name, sizeof name, "GLYTAB_COM%d", com + 1);
    const char* env = getenv(name);
    if (env && *env)
        return env;
    snprintf(name, sizeof name, "/dev/ttyS%d", com);
    return name;
}

HostLine* DefaultMake(int com) { return NewTtyLine(DevicePath(com)); }

// A character device; for the kernel's own ttySn also a UART behind it
// (the kernel lists four whether or not the machine has them, type 0 when
// there is none).
bool DefaultExists(int com)
{
    std::string path = DevicePath(com);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    std::string base = path.substr(path.rfind('/') + 1);
    if (base.rfind("ttyS", 0) == 0) {
        std::string typePath = "/sys/class/tty/" + base + "/type";
        if (FILE* f = fopen(typePath.c_str(), "r")) {
            int type = -1;
            if (fscanf(f, "%d", &type) != 1)
                type = -1;
            fclose(f);
            if (type == 0)
                return false;
        }
    }
    return true;
}

const HostLineFactory defaultFactory = {DefaultMake, DefaultExists};
const HostLineFactory* current = &defaultFactory;

}  // namespace

const HostLineFactory* HostFactory() { return current; }

std::string HostDevicePath(int com)
{
    return current == &defaultFactory ? DevicePath(com) : std::string();
}

std::string HostDeviceName(int com)
{
    char name[24];
    snprintf(name, sizeof name, "COM%d", com + 1);
    if (current == &defaultFactory)
        return DevicePath(com) + " (" + name + ")";
    return name;
}

void SetHostLineFactory(const HostLineFactory* f)
{
    current = f ? f : &defaultFactory;
    HwReset();
}
