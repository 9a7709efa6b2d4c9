// ostrel-convert: the converter of the tray program in a process of its own. The tray starts it with
// a connected socket on descriptor 3 and its limits:
//   ostrel-convert --memory-bytes N --cpu-seconds S [--picture-ms T]
// and talks to it in the messages of protocol/WorkerMessages.h. It ends when the tray closes the
// socket, and with the tray. It starts itself again to draw each of the panel's pictures:
//   ostrel-convert --picture --memory-bytes N
// reads one Thumbnail request on its standard input and writes the reply on its standard output.
#include "ConverterWorker.h"
#include "PictureProcess.h"
#include "WorkerLimits.h"
#include "document/OfficeConverter.h"
#include "output/OutputWriter.h"
#include "registry/ConverterRegistry.h"

#include <QGuiApplication>

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int socketDescriptor = 3;
constexpr int usageStatus = 2;

} // namespace

int main(int argc, char* argv[]) {
    using namespace ostrel;
    const bool drawsPicture = argc > 1 && std::strcmp(argv[1], "--picture") == 0;
    const int first = drawsPicture ? 2 : 1;
    long long memoryBytes = 0;
    long long cpuSeconds = 0;
    long long pictureMilliseconds = PictureProcess::Options{}.timeLimit.count();
    for (int i = first; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        char* end = nullptr;
        const long long value = std::strtoll(argv[i + 1], &end, 10);
        if (*end != '\0' || value < 0) return usageStatus;
        if (option == "--memory-bytes") memoryBytes = value;
        else if (option == "--cpu-seconds" && !drawsPicture) cpuSeconds = value;
        else if (option == "--picture-ms" && !drawsPicture) pictureMilliseconds = value;
        else return usageStatus;
    }
    if ((argc - first) % 2 != 0) {
        std::fprintf(stderr, "usage: ostrel-convert --memory-bytes N --cpu-seconds S [--picture-ms T] "
                             "(started by ostrel)\n");
        return usageStatus;
    }

    // It goes with the tray (or the converter process that started it), however that ends.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent || parent == 1) return 0;
    WorkerLimits::limitMemory(memoryBytes);
    if (drawsPicture) {
        const int status = PictureProcess::serve(STDIN_FILENO, STDOUT_FILENO);
        std::fflush(nullptr);
        ::_exit(status);
    }
    // Media exports were once made in the shared temporary folder; what a run that ended early left
    // there can go, and so can the work folders of LibreOffice conversions whose process was killed.
    OutputWriter::removeLeftoverExports();
    OfficeConverter::removeLeftoverWorkFolders();

    // Documents are laid out with Qt, which needs an application object but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);

    // Each picture is drawn by this program started again; /proc/self/exe names it even once a newer
    // build has replaced the file.
    const PictureProcess::Options pictures{"/proc/self/exe", memoryBytes, std::chrono::milliseconds(pictureMilliseconds)};
    ConverterWorker worker(socketDescriptor, ConverterRegistry::standard(), static_cast<int>(cpuSeconds), pictures);
    worker.serve();
    // Whatever is still under way was not wanted any more.
    std::fflush(nullptr);
    ::_exit(0);
}
