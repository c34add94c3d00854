// Time from nothing to the first shown main window (template 130 built by the window layer, set up
// by MainDlg, shown and its events processed), beside a bare Qt dialog with the same 62 controls
// at the same places and the same list items, built directly with Qt Widgets; the template built
// by the layer without the set-up shows where the difference goes. Also the process's peak memory
// with the main window up.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/MainDlg.h"
#include "app/MainTemplate.h"
#include "app/Resources.h"
#include "crypto/mac/Authentication.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "dialog/Instance.h"
#include "tests/support/TestDriver.h"
#include "platform/Window.h"

namespace {

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long g_baselineRssKiB = 0;

bool StartProgram()
{
    static const bool started = [] {
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        g_instance = &kProgramResources;
        const bool ok = platform::InitWindowSystem(argc, argv) && Veltra::BuildCipherTable();
        g_baselineRssKiB = PeakRssKiB();
        return ok;
    }();
    return started;
}

// --- The reference: the same controls made directly with Qt ---------------------------------------

QWidget* MakeControl(const platform::ControlTemplate& control, QWidget* parent)
{
    using enum platform::ControlKind;
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case GroupBox:
        return new QGroupBox(text, parent);
    case StaticText:
    case Icon:
    case Bitmap:
        return new QLabel(text, parent);
    case Edit:
        return new QLineEdit(parent);
    case MultiLineEdit:
        return new QPlainTextEdit(parent);
    case DropDownList:
        return new QComboBox(parent);
    case CheckBox:
        return new QCheckBox(text, parent);
    case RadioButton:
        return new QRadioButton(text, parent);
    case PushButton:
        return new QPushButton(text, parent);
    case UpDown:
        return new QSpinBox(parent);
    }
    return nullptr;
}

void FillList(QWidget* widget, int id)
{
    auto* combo = static_cast<QComboBox*>(widget);
    switch (id) {
    case MainIds::kCipher:
        for (const char* name : Veltra::CipherDisplayNames)
            combo->addItem(QString::fromUtf8(name));
        break;
    case MainIds::kMode:
        for (const Veltra::ModeId mode : {Veltra::ModeId::Poly1305, Veltra::ModeId::Stream})
            combo->addItem(QString::fromUtf8(Veltra::DisplayName(mode)), Veltra::Index(mode));
        break;
    case MainIds::kMacDigest:
    case MainIds::kKdfDigest: {
        const Veltra::DigestId first =
            id == MainIds::kMacDigest ? Veltra::AllDigests[0] : Veltra::KeyGenParams::kFirstKdfDigest;
        for (const Veltra::DigestId digest : Veltra::AllDigests)
            if (digest >= first)
                combo->addItem(QString::fromUtf8(Veltra::DisplayName(digest)));
        combo->setCurrentIndex(id == MainIds::kMacDigest ? Veltra::Index(Veltra::kDefaultAuthDigest) : 0);
        break;
    }
    case MainIds::kAlgorithm:
        for (const char* name : Veltra::KeyMethodNames)
            combo->addItem(QString::fromUtf8(name));
        break;
    default:
        break;
    }
}

QDialog* BuildBareDialog()
{
    auto* dialog = new QDialog;
    dialog->setWindowTitle(QString::fromUtf8(kMainTemplate.caption));
    const QFontMetrics metrics(dialog->font());
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    auto px = [](int units, double unit) { return static_cast<int>(units * unit + 0.5); };
    dialog->setFixedSize(px(kMainTemplate.cx, unitX), px(kMainTemplate.cy, unitY));
    for (int i = 0; i < kMainTemplate.controlCount; ++i) {
        const platform::ControlTemplate& control = kMainTemplate.controls[i];
        QWidget* widget = MakeControl(control, dialog);
        const bool list = control.kind == platform::ControlKind::DropDownList;
        widget->setGeometry(px(control.x, unitX), px(control.y, unitY), px(control.cx, unitX),
                            list ? px(13, unitY) : px(control.cy, unitY));
        if (list)
            FillList(widget, control.id);
    }
    return dialog;
}

// --- Benchmarks ---------------------------------------------------------------------------------

// Times template 130 built and shown under a fresh Dialog object; taking it down is not timed.
template <typename Dialog> void TimeFirstShown(benchmark::State& state)
{
    for (auto _ : state) {
        Dialog dlg;
        platform::Window dialog =
            platform::CreateDialogParam(g_instance, kMainTemplateId, nullptr, DlgBase::DialogProc,
                                        reinterpret_cast<platform::LParam>(&dlg));
        platform::testing::ProcessEvents();
        benchmark::DoNotOptimize(dialog);
        state.PauseTiming();
        platform::DestroyWindow(dialog);
        platform::testing::ProcessEvents();
        state.ResumeTiming();
    }
}

void BM_MainWindowFirstShown(benchmark::State& state)
{
    if (!StartProgram()) {
        state.SkipWithError("no window system or catalogue");
        return;
    }
    TimeFirstShown<MainDlg>(state);
    const long peak = PeakRssKiB();
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["rss_growth_KiB"] = static_cast<double>(peak - g_baselineRssKiB);
}

// Template 130 built and shown by the layer under the base dialog, without MainDlg's set-up:
// splits the main window's time into the layer's building and the set-up sequence.
void BM_Template130WithoutSetUp(benchmark::State& state)
{
    if (!StartProgram()) {
        state.SkipWithError("no window system");
        return;
    }
    TimeFirstShown<DlgBase>(state);
}

void BM_BareQtDialogFirstShown(benchmark::State& state)
{
    if (!StartProgram()) {
        state.SkipWithError("no window system");
        return;
    }
    for (auto _ : state) {
        QDialog* dialog = BuildBareDialog();
        dialog->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog);
        state.PauseTiming();
        delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The main window first, so that its peak memory is not the reference's.
BENCHMARK(BM_MainWindowFirstShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Template130WithoutSetUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQtDialogFirstShown)->Unit(benchmark::kMillisecond);

} // namespace
