#include "panes/localpaneviewmodel.h"
#include "support/tempfolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <benchmark/benchmark.h>
#include <fstream>
#include <random>

// Listing and sorting a host folder of 20,000 entries, as the local pane shows it.
namespace {

constexpr int kEntries = 20000;

void needApplication()
{
    static int argc = 1;
    static char name[] = "floppywright-bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Files of a few sizes under mixed-case names with numbers, and a few hundred folders,
// made in an order unlike the sorted one.
const TempFolder &bigFolder()
{
    static const TempFolder made;
    static const bool filled = [] {
        std::mt19937 random(20000);
        for (int i = 0; i < kEntries; ++i) {
            const int n = int(random() % 1000000);
            const std::string name = (i % 3 == 0   ? "Report "
                                      : i % 3 == 1 ? "scan_"
                                                   : "IMG") +
                                     std::to_string(n) + "_" + std::to_string(i);
            if (i % 50 == 0) {
                std::filesystem::create_directory(made / name);
            } else {
                std::ofstream(made / (name + ".txt")) << std::string(std::size_t(n % 97), 'x');
            }
        }
        return true;
    }();
    (void)filled;
    return made;
}

void waitForListing(const LocalPaneViewModel &model)
{
    while (model.hasPendingWork())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// From refresh() to the sorted items stored in the model.
void BM_ListLocalFolder(benchmark::State &state)
{
    needApplication();
    const QString path = QString::fromStdString(bigFolder().path().string());
    LocalPaneViewModel model(nullptr);
    model.navigateTo(path);
    waitForListing(model);
    for (auto _ : state) {
        model.refresh();
        waitForListing(model);
        benchmark::DoNotOptimize(model.items().size());
    }
    state.counters["entries"] = double(model.items().size());
}
BENCHMARK(BM_ListLocalFolder)->Unit(benchmark::kMillisecond);

// Sorting the listed items again by one column: 0 name, 1 size, 2 date.
void BM_SortLocalFolder(benchmark::State &state)
{
    needApplication();
    LocalPaneViewModel model(nullptr);
    model.navigateTo(QString::fromStdString(bigFolder().path().string()));
    waitForListing(model);
    const auto column = LocalPaneViewModel::SortColumn(state.range(0));
    if (column != model.sortColumn())
        model.setSort(column);
    const QList<LocalItem> items = model.items();
    for (auto _ : state)
        benchmark::DoNotOptimize(model.sort(items));
}
BENCHMARK(BM_SortLocalFolder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
