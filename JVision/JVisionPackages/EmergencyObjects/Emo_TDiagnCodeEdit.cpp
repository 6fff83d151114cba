/*
 * Lets the user enter a new diagnostic code with its message, or change the message of an existing
 * code. EditDiagnCode fills the form and runs it; the OK button goes through BtnOkClick, which
 * closes the form only when the input passes its checks. The results are then read back from the
 * widgets while the form still exists. Messages use LF inside the memo and CR LF outside it, and
 * MessageText and SetMessageText convert between the two.
 */
#include "Emo_TDiagnCodeEdit.h"

#include "Emo_TDiagnCodesFrame.h"
#include "Emo_common.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <exception>

namespace emo {

namespace {
const QString kError = QStringLiteral("Коды диагностики - Ошибка!");
}

TfrmEditDiagnCode::TfrmEditDiagnCode(bool isNew, bool hex, QWidget *parent)
    : QDialog(parent), isNew_(isNew), hex_(hex) {
    setObjectName(QStringLiteral("frmEditDiagnCode"));
    UseFormFont(this);
    setWindowTitle(isNew ? QStringLiteral("Добавление кода диагностики") : QStringLiteral("Редактирование кода диагностики"));
    resize(436, 180);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Код"), this), 0, 0);
    EdCode = new QLineEdit(this);
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->setMaxLength(9);
    EdCode->setFixedWidth(90);
    // The pattern limits typing to digits of the chosen base; ReadCode still has to refuse an
    // empty text and zero.
    EdCode->setValidator(new QRegularExpressionValidator(
        QRegularExpression(hex ? QStringLiteral("[0-9A-Fa-f]*") : QStringLiteral("[0-9]*")), EdCode));
    // Only a new code can be typed. For an existing one the field just shows which message is
    // being edited.
    EdCode->setReadOnly(!isNew);
    grid->addWidget(EdCode, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Описание"), this), 2, 0);
    MemoMessage = new QPlainTextEdit(this);
    MemoMessage->setObjectName(QStringLiteral("MemoMessage"));
    MemoMessage->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(MemoMessage, 3, 0);
    grid->setRowStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    // Matches the empty code field. The textChanged handler enables the button, also when
    // EditDiagnCode fills in an existing code, because it is connected in the constructor, before
    // that happens.
    BtnOk->setEnabled(false);
    BtnCncl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCncl->setObjectName(QStringLiteral("BtnCncl"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCncl);
    grid->addLayout(buttons, 4, 0);
    connect(EdCode, &QLineEdit::textChanged, this, [this](const QString &t) { BtnOk->setEnabled(!t.isEmpty()); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCncl, &QPushButton::clicked, this, &QDialog::reject);
}

// In decimal mode the caller's code is written only on success.
bool TfrmEditDiagnCode::ReadCode(int32_t &code) const {
    const QString t = EdCode->text().trimmed();
    if (hex_) {
        if (!ParseHexCode(t, code))
            return false;
        return code != 0;
    }
    bool ok = false;
    // Parsed as 64 bits and narrowed after the range check, so a number above 0x7FFFFFFF is
    // refused instead of wrapping to a negative code.
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v <= 0 || v > 0x7FFFFFFF)
        return false;
    code = int32_t(v);
    return true;
}

// Drops one empty last line before adding the line ends, so a final line break typed in the memo
// adds no blank line: "a\nb" and "a\nb\n" both give "a\r\nb\r\n". An empty memo gives an empty
// string.
QString TfrmEditDiagnCode::MessageText() const {
    QStringList lines = MemoMessage->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

// Reverse of MessageText: "a\r\nb\r\n" is shown as "a\nb". Only one trailing line break is
// removed, so blank lines that belong to the end of the message stay.
void TfrmEditDiagnCode::SetMessageText(const QString &text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    MemoMessage->setPlainText(t);
}

void TfrmEditDiagnCode::BtnOkClick() {
    int32_t code = 0;
    // The code goes into a local that is thrown away; this is only a check. An existing code is
    // skipped, as its field cannot be edited.
    if (isNew_ && !ReadCode(code)) {
        platform::showMessageBox(kError, QStringLiteral("Недопустимый код!"), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return;
    }
    const QString message = MemoMessage->toPlainText();
    // A "#" would read back as a code line and cut the file there.
    if (message.contains(QLatin1Char('#'))) {
        platform::showMessageBox(kError, QStringLiteral("Описание не может содержать символ \"#\"!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    // The codes file is windows-1251: a character it has no form for would be saved as "?".
    if (const QString lost = FirstCharWithoutCp1251(message); !lost.isEmpty()) {
        platform::showMessageBox(kError,
                                 QStringLiteral("Описание не может содержать символ \"") + lost +
                                     QStringLiteral("\": его нет в кодировке файла кодов диагностики!"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    accept();
}

bool EditDiagnCode(bool isNew, int32_t &code, QString &text, bool hex, int digits, QWidget *parent) {
    try {
        TfrmEditDiagnCode form(isNew, hex, parent ? parent->window() : nullptr);
        if (!isNew) {
            // A negative code shown in decimal has a minus sign, which the digits-only pattern
            // does not match.
            form.EdCode->setValidator(nullptr);
            form.EdCode->setText(hex ? HexCode(code, digits) : QString::number(code));
            form.SetMessageText(text);
        }
        if (form.exec() != QDialog::Accepted)
            return false;
        const QString newText = form.MessageText();
        // An untouched message counts as no change. This relies on text having the form
        // MessageText produces, with CR LF after each line, the last one included.
        if (!isNew && newText == text)
            return false;
        // BtnOkClick has already accepted this text; here it is read again to store the code in
        // the caller's variable. In edit mode code keeps the value it came with.
        if (isNew && !form.ReadCode(code))
            return false;
        text = newText;
        return true;
    } catch (const std::exception &e) {
        platform::showMessageBox(kError, QStringLiteral("Ошибка при редактировании кода:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::showMessageBox(kError, QStringLiteral("Ошибка при редактировании кода:\n"));
    }
    // Reached only after an exception, which is reported to the user and then treated as no
    // change.
    return false;
}

} // namespace emo
