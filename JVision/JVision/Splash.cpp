/*
 * Shows the start window with its progress line while the program opens. InitSplashUnit creates
 * the one instance, ShowProgress updates it and FreeSplashForm removes it; all users share it
 * through the SplashForm pointer, which may be null.
 */
#include "Splash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPixmap>
#include <QVBoxLayout>

TSplashForm *SplashForm = nullptr;

namespace {
// Argument 0 is the program itself and is skipped. Just one leading sign is cut off, so
// "-nosplash" and "/NoSplash" match, while "--NoSplash" leaves "-NoSplash" and does not.
bool noSplashSwitch() {
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/'))) &&
            a.mid(1).compare(QLatin1String("NoSplash"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the unnamed
// one above.
static void initSplashResources() { Q_INIT_RESOURCE(JVisionSplash); }

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    initSplashResources();
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Визуализация"));
    const QPixmap picture(QStringLiteral(":/JVisionSplash/Splash.png"));
    // A missing picture gives a 500 by 300 window. The size has to be fixed before rect() is used
    // for the background below.
    setFixedSize(picture.isNull() ? QSize(500, 300) : picture.size());
    auto *background = new QLabel(this);
    background->setPixmap(picture);
    background->setGeometry(rect());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 40, 30, 24);
    auto label = [&](const QString &name, const QString &text, int pointSize, bool bold) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        QFont f = l->font();
        f.setPointSize(pointSize);
        f.setBold(bold);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent"));
        return l;
    };
    ProductLabel = label(QStringLiteral("ProductLabel"), QStringLiteral("VERAN"), 12, true);
    ProgramLabel = label(QStringLiteral("ProgramLabel"), QStringLiteral("Визуализация"), 22, true);
    ProjectNameLabel = label(QStringLiteral("ProjectNameLabel"), QString(), 10, false);
    ProgressLabel = label(QStringLiteral("ProgressLabel"), QStringLiteral("Инициализация приложения..."), 9, false);
    layout->addWidget(ProductLabel);
    layout->addWidget(ProgramLabel);
    layout->addStretch();
    layout->addWidget(ProjectNameLabel);
    layout->addWidget(ProgressLabel);
}

TSplashForm::~TSplashForm() {
    // Deleting the form directly also resets the shared pointer, but another instance leaves it
    // alone.
    if (SplashForm == this)
        SplashForm = nullptr;
}

void TSplashForm::ShowProgress(const QString &text) {
    ProgressLabel->setText(text);
    // repaint() draws immediately; update() would wait for the event loop, which may not be
    // running during start-up.
    ProgressLabel->repaint();
}

void TSplashForm::closeEvent(QCloseEvent *event) {
    // Until the program sets MainWindow, closing affects the splash alone. The close only hides
    // the form, so SplashForm stays valid until FreeSplashForm.
    if (MainWindow)
        MainWindow->close();
    event->accept();
}

void InitSplashUnit() {
    if (noSplashSwitch() || SplashForm)
        return;
    SplashForm = new TSplashForm();
    SplashForm->show();
    SplashForm->repaint();
}

void FreeSplashForm() {
    delete SplashForm;
    SplashForm = nullptr;
}
