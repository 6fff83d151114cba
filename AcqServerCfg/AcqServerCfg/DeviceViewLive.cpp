// The device view's live part: starting and stopping the driver process, the polling tick, the
// period, the windows for the focused tag, the process information and the log pane.
#include "DeviceView.h"
#include "LiveWindows.h"

#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QScrollBar>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

// Restores the cursor when the block ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

int TfrmDeviceView::PollPeriod = 500;

void TfrmDeviceView::StartProcess() {
    WaitCursor wait;
    Module->StartStop(true, true);
    if (Module->IsStarted()) {
        Polling = true;
        actStartProcess->setVisible(false);
        actStopProcess->setVisible(true);
        Timer1->start(50);
    }
}

void TfrmDeviceView::StopProcess() {
    WaitCursor wait;
    Module->StartStop(false, true);
    if (!Module->IsStarted()) {
        Polling = false;
        actStartProcess->setVisible(true);
        actStopProcess->setVisible(false);
        Timer1->stop();
    }
    // The columns are emptied even when the stop was refused.
    for (TTagItem &item : Rows) {
        item.ReadResult = -2;
        item.Value = TTagValue{};
    }
    if (RowCount > 0)
        TagModel->RowsChanged(0, RowCount - 1);
}

std::pair<int, int> TfrmDeviceView::PolledRows() const {
    if (RowCount <= 0)
        return {-1, -1};
    const int top = std::max(0, lvTagList->rowAt(0));
    const int height = lvTagList->viewport()->height();
    int last = top;
    // The last row whose bottom lies inside the viewport.
    while (last + 1 < RowCount) {
        const int y = lvTagList->rowViewportPosition(last + 1);
        if (y < 0 || y + lvTagList->rowHeight(last + 1) > height)
            break;
        ++last;
    }
    if (lvTagList->rowViewportPosition(top) + lvTagList->rowHeight(top) > height)
        last = top - 1; // not even the top row fits
    return {top, std::min(last + 1, RowCount - 1)};
}

void TfrmDeviceView::Timer1Timer() {
    try {
        const int focused = FocusedRow();
        if (focused < 0)
            lblError->clear();
        if (RowCount <= 0 || lvTagList->rowAt(0) < 0)
            return;
        const auto [first, last] = PolledRows();
        for (int row = first; row <= last && row < RowCount; ++row) {
            TTagItem &item = Rows[size_t(row)];
            const QString oldStatus = TagModel->Text(row, 3), oldValue = TagModel->Text(row, 4);
            const TagTree &tag = Module->Tags[size_t(item.TagIndex)];
            TTagValue value{};
            value.Type = tag.type == MDD_TAG_DISCRETE ? MDD_TAG_DISCRETE : MDD_TAG_ANALOG;
            int32_t result = -1;
            ReadTagValueText(*Module, tag.deviceHandle, tag.handle, &value, &result);
            item.Value = value;
            item.ReadResult = result;
            // Only rows whose texts changed are redrawn.
            if (TagModel->Text(row, 3) != oldStatus || TagModel->Text(row, 4) != oldValue)
                TagModel->RowsChanged(row, row);
            if (row == focused) {
                lblError->clear();
                if (value.Status != 0) {
                    if (Module->F.GETSTRINGERROR) {
                        const TMddWindow w = window();
                        const uint8_t status = value.Status;
                        lblError->setText(QString::fromStdString(FromDriverText(GuardedCall(
                            "GetStringError", [&] { return Module->F.GETSTRINGERROR(w, status); }))));
                    } else {
                        lblError->setText(u("МДД не поддерживает выдачу информации об ошибке"));
                    }
                }
            }
        }
        Timer1->setInterval(PollPeriod);
    } catch (...) {
        // Polling goes on.
        Timer1->setInterval(PollPeriod);
    }
}

void TfrmDeviceView::SetPeriodOpr() {
    QString text = QString::number(PollPeriod);
    for (;;) {
        if (!InputQuery(this, "PeriodBox", u("Период обновления тегов"), u("Укажите период обновления тегов (в мсек):"),
                        text))
            return;
        bool ok = false;
        int n = text.trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        if (n >= 100 && n <= 1000000) {
            PollPeriod = n;
            return;
        }
    }
}

void TfrmDeviceView::WindowInfoProcess() {
    if (!Module->F.WINDOWINFOPROCESS)
        return;
    const TMddWindow w = window();
    try {
        GuardedCall("WindowInfoPorcess", [&] { return Module->F.WINDOWINFOPROCESS(w); });
    } catch (const std::exception &e) {
        platform::showMessageBox(u(kDeviceViewCaption), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
    }
}

// ---- log pane

void TfrmDeviceView::RefreshLogPane() {
    const size_t n = TLog::Instance().Count();
    if (n != logCount_) {
        logCount_ = n;
        LogModel->Refresh();
    }
    lvLog->viewport()->update();
}

bool TfrmDeviceView::SaveLogToFile(const QString &path) {
    QByteArray out;
    for (const TLog::TLogItem &item : TLog::Instance().Items()) {
        QString name = QString::fromStdString(item.LibraryFile);
        if (name.size() < 21)
            name = name.leftJustified(21, ' ');
        out += QByteArray::fromStdString(
            platform::toCp1251((name + ' ' + QString::fromStdString(item.Text)).toStdString()));
        out += "\r\n";
    }
    std::string error;
    if (!platform::replaceFile(QFile::encodeName(path).toStdString(), std::string_view(out.constData(), size_t(out.size())),
                               {}, &error)) {
        platform::showMessageBox(u("Сохранение списка событий"),
                                 u("Не удалось записать файл \"%1\": %2").arg(path, QString::fromLocal8Bit(error.c_str())),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
    return true;
}

void TfrmDeviceView::SaveLogAs() {
    QFileDialog dialog(this, u("Сохранение списка событий"));
    dialog.setObjectName("SaveDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter("*.log");
    dialog.setDefaultSuffix("log");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveLogToFile(dialog.selectedFiles().first());
}

// ---- windows for the focused tag

void TfrmDeviceView::ViewHistory() {
    if (CurTagIndex == -1)
        return;
    TfrmTagHistory history(this);
    history.exec();
}

void TfrmDeviceView::ViewHistory2() {
    TfrmHist2 table(this);
    table.exec();
}

void TfrmDeviceView::WriteTag() {
    ShowWriteTagDialog(this);
}
