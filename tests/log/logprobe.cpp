// A tiny program that logs like the configurator does, for the log handler tests.
//   logprobe startup   the two start-up lines
//   logprobe threads   the start-up lines, then many threads logging at once
//   logprobe fatal     the start-up lines, then a fatal message
#include "loghandler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <thread>
#include <vector>

namespace {

constexpr int ThreadCount = 8;
constexpr int LinesPerThread = 300;

void logFromThreads()
{
    std::vector<std::thread> threads;
    for (int thread = 0; thread < ThreadCount; ++thread) {
        threads.emplace_back([thread] {
            for (int line = 0; line < LinesPerThread; ++line)
                qInfo("thread %d line %d with some padding to make the line longer", thread, line);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Folvar Controllers"));
    QCoreApplication::setApplicationName(QStringLiteral("Folvar Configurator"));
    qInstallMessageHandler(customMessageHandler);

    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("startup");
    logStartup();
    if (mode == QLatin1String("threads"))
        logFromThreads();
    else if (mode == QLatin1String("fatal"))
        qFatal("fatal message");
    return 0;
}
