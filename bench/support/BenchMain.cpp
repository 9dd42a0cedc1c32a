#include "foundation/Log.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/RunLoop.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {
class SilentSink final : public palvo::LogSink {
    void write(const palvo::LogRecord&) override {}
    void diagnostic(const QString&) override {}
};
} // namespace

// Benchmarks run on the manual run loop: they measure our code, not the event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    palvo::installLogSink(std::make_shared<SilentSink>());
    palvo::RunLoop::install(std::make_shared<palvo::ManualRunLoop>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
