// ostrel-convert: the converter of the tray program in a process of its own. The tray starts it with
// a connected socket on descriptor 3 and its limits:
//   ostrel-convert --memory-bytes N --cpu-seconds S
// and talks to it in the messages of protocol/WorkerMessages.h. It ends when the tray closes the
// socket, and with the tray.
#include "ConverterWorker.h"
#include "WorkerLimits.h"
#include "output/OutputWriter.h"
#include "registry/ConverterRegistry.h"

#include <QGuiApplication>

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int socketDescriptor = 3;
constexpr int usageStatus = 2;

} // namespace

int main(int argc, char* argv[]) {
    using namespace ostrel;
    long long memoryBytes = 0;
    long long cpuSeconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        char* end = nullptr;
        const long long value = std::strtoll(argv[i + 1], &end, 10);
        if (*end != '\0' || value < 0) return usageStatus;
        if (option == "--memory-bytes") memoryBytes = value;
        else if (option == "--cpu-seconds") cpuSeconds = value;
        else return usageStatus;
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: ostrel-convert --memory-bytes N --cpu-seconds S (started by ostrel)\n");
        return usageStatus;
    }

    // It goes with the tray, however the tray ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 0;
    WorkerLimits::limitMemory(memoryBytes);
    // Media exports were once made in the shared temporary folder; what a run that ended early left
    // there can go.
    OutputWriter::removeLeftoverExports();

    // Documents are laid out with Qt, which needs an application object but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);

    ConverterWorker worker(socketDescriptor, ConverterRegistry::standard(), static_cast<int>(cpuSeconds));
    worker.serve();
    // Whatever is still under way was not wanted any more.
    std::fflush(nullptr);
    ::_exit(0);
}
