/*
 * Searches the tree for a text by growing a prefix: the first three characters are sought first,
 * and each further character continues from the node just matched. StartSearching() drives the
 * loop on the GUI thread, nextNode() supplies nodes in tree order and DoIterate() tests one node
 * while pumping events. FSearching is the shared stop flag: the button, Esc or closing the window
 * clears it through StopSearching(), and the next DoIterate() check throws Cancelled to unwind the
 * loop. FFound survives between runs so that a repeated search resumes after the last hit.
 */
#include "DlgSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "VTAscue.h"

namespace {
struct Cancelled {};
} // namespace

TFmSearch::TFmSearch(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FmSearch"));
    setWindowTitle(QStringLiteral("Поиск"));
    Edt = new QLineEdit(this);
    Edt->setObjectName(QStringLiteral("Edt"));
    Edt->setGeometry(8, 8, 225, 21);
    CBxCase = new QCheckBox(QStringLiteral("с учетом регистра"), this);
    CBxCase->setObjectName(QStringLiteral("CBxCase"));
    CBxCase->setGeometry(8, 32, 225, 17);
    BtnDo = new QPushButton(QStringLiteral("закрыть"), this);
    BtnDo->setObjectName(QStringLiteral("BtnDo"));
    BtnDo->setGeometry(7, 56, 226, 25);
    BtnDo->setDefault(true);
    Lbl = new QLabel(this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    Lbl->setGeometry(8, 88, 225, 16);
    Msg = new QLabel(this);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setWordWrap(true);
    Msg->setGeometry(8, 104, 225, 32);
    connect(Edt, &QLineEdit::textChanged, this, [this] { EdtChange(); });
    connect(CBxCase, &QCheckBox::clicked, this, [this] { EdtChange(); });
    connect(BtnDo, &QPushButton::clicked, this, [this] { BtnDoClick(); });
    setFixedWidth(240);
    SetMsg({}, {});
}

// Tree has to be assigned before the dialog is shown, since the state is chosen here. Without a
// tree FHasModalResult turns BtnDo into a close button.
void TFmSearch::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FSearching = false;
    Edt->setEnabled(Tree != nullptr);
    CBxCase->setEnabled(Tree != nullptr);
    FCurrent = FFound = nullptr;
    if (!Tree) {
        FHasModalResult = true;
        BtnDo->setText(QStringLiteral("закрыть"));
        BtnDo->setEnabled(true);
        SetMsg(QStringLiteral("не назначено дерево поиска"), {});
    } else {
        FHasModalResult = false;
        BtnDo->setText(QStringLiteral("искать"));
        BtnDo->setEnabled(!Edt->text().isEmpty());
        SetMsg({}, {});
    }
}

void TFmSearch::EdtChange() {
    BtnDo->setEnabled(!Edt->text().isEmpty() || FHasModalResult);
    if (!FHasModalResult)
        BtnDo->setText(QStringLiteral("искать"));
    SetMsg({}, {});
    // A changed text or case option starts over from the first node.
    FCurrent = FFound = nullptr;
}

void TFmSearch::BtnDoClick() {
    if (FHasModalResult) {
        QDialog::reject();
        return;
    }
    if (FSearching)
        StopSearching();
    else
        StartSearching();
}

QString TFmSearch::fold(const QString &s) const { return CBxCase->isChecked() ? s : s.toLower(); }

// Returns the first child, or else the next sibling of the node or of its nearest ancestor that
// has one; nullptr ends the walk. InitNode() may query the database, so a search without a hit
// loads the whole shown tree.
TAscueNode *TFmSearch::nextNode(TAscueNode *n) const {
    // Tree order, collapsed branches included: the node's children are read on the way.
    Tree->InitNode(n);
    if (!n->Children.empty())
        return n->Children.front().get();
    for (TAscueNode *p = n; p && p->Parent; p = p->Parent) {
        const int r = p->row();
        if (static_cast<size_t>(r + 1) < p->Parent->Children.size())
            return p->Parent->Children[static_cast<size_t>(r + 1)].get();
    }
    return nullptr;
}

bool TFmSearch::DoIterate(TAscueNode *node) {
    // Delivers clicks and keys during the search, so StopSearching() can run inside this call;
    // hence the check right after it.
    QApplication::processEvents();
    if (!FSearching)
        throw Cancelled{};
    const QString text = Tree->Model()->displayText(node, 0);
    if (OnSearchProgress)
        OnSearchProgress(Tree, node);
    // The progress handler may also have stopped the search.
    if (!FSearching)
        throw Cancelled{};
    if (OnSearchMessage)
        OnSearchMessage(Tree, ("поиск  \"" + FPrefix + "\" : " + text).toStdString());
    const bool match = fold(text).contains(fold(FPrefix));
    if (match) {
        SetMsg(QStringLiteral("Найдено \"") + FPrefix + QStringLiteral("\": "), text);
        const int n = Edt->text().size();
        if (FPrefix.size() >= std::min(3, n)) {
            FFound = node;
            Tree->FocuseNode(node);
        }
    }
    // Remembered so that the next, longer prefix starts on this same node, which may match it too.
    FCurrent = node;
    return match;
}

void TFmSearch::StartSearching() {
    if (!Tree)
        return;
    FSearching = true;
    FCancelled = false;
    Edt->setEnabled(false);
    CBxCase->setEnabled(false);
    BtnDo->setText(QStringLiteral("остановить поиск"));
    BtnDo->setFocus();
    SetMsg(QStringLiteral("Найдено: "), {});
    // Single selection holds for the length of the search; StopSearching() uses FMultiSelect to
    // restore the extended mode.
    FMultiSelect = Tree->selectionMode() == QAbstractItemView::ExtendedSelection;
    if (FMultiSelect)
        Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    TAscueNode *root = Tree->Model()->root();
    Tree->InitNode(root);
    // Taken before FFound is cleared below, otherwise a repeated search would find the same node
    // again.
    TAscueNode *start = FFound ? nextNode(FFound) : (root->Children.empty() ? nullptr : root->Children.front().get());
    FFocused = Tree->FocusedNode();
    FFound = nullptr;
    const QString text = Edt->text();
    const int n = text.size();
    const int k = std::min(3, n);
    FCurrent = start;
    try {
        // For "насос" the prefixes are "нас", "насо" and "насос". If "нас" matches but "насо" does
        // not, FFound keeps the first hit while FCurrent becomes nullptr, which is reported as a
        // partial match.
        for (int m = k; m <= n && FCurrent; ++m) {
            FPrefix = text.left(m);
            // Highlights the characters not yet searched for.
            Edt->setSelection(m, n - m);
            TAscueNode *node = FCurrent;
            FCurrent = nullptr;
            bool matched = false;
            for (; node && !matched; node = matched ? node : nextNode(node))
                matched = DoIterate(node);
            if (!matched)
                FCurrent = nullptr;
        }
    } catch (const Cancelled &) {
        // An empty prefix marks an interrupted search for the choice of message below.
        FPrefix.clear();
    } catch (...) {
        FPrefix.clear();
    }
    TAscueNode *current = FCurrent;
    const QString foundText = FFound ? Tree->Model()->displayText(FFound, 0) : QString();
    // Comes before the final messages, because StopSearching() clears both labels and sets the
    // button caption.
    StopSearching();
    if (OnSearchMessage)
        OnSearchMessage(Tree, {});
    // Nothing matched, so the focus returns to where it was before the search.
    if (!current && !FFound && FFocused)
        Tree->FocuseNode(FFocused);
    if (FPrefix.isEmpty()) {
        SetMsg(QStringLiteral("поиск остановлен"), foundText);
        BtnDo->setText(QStringLiteral("искать далее"));
    } else if (FFound && current) {
        SetMsg(QStringLiteral("поиск завершен успешно"), foundText);
        BtnDo->setText(QStringLiteral("искать далее"));
    } else if (FFound) {
        SetMsg(QStringLiteral("частичное совпадение"), foundText);
        BtnDo->setText(QStringLiteral("искать далее"));
    } else {
        SetMsg(QStringLiteral("искомый текст не найден"), {});
        BtnDo->setText(QStringLiteral("искать"));
        QApplication::beep();
        FFound = nullptr;
    }
    if (TAscueNode *f = Tree->FocusedNode())
        Tree->ShowNode(f);
}

// Runs both as the user's stop request and as the cleanup of StartSearching(), so it may run twice
// for one search.
void TFmSearch::StopSearching() {
    FSearching = false;
    Edt->setEnabled(true);
    Edt->setFocus();
    const QString text = Edt->text();
    int p = 0;
    if (const TAscueNode *f = Tree ? Tree->FocusedNode() : nullptr) {
        const QString shown = fold(Tree->Model()->displayText(f, 0));
        // Finds the longest beginning of the text that the focused node contains and selects the
        // rest for retyping. With "насос" and a node "Насып", case ignored, "нас" fits and "ос" is
        // selected. A full match or none selects everything.
        for (int len = text.size(); len >= 1; --len)
            if (shown.contains(fold(text.left(len)))) {
                p = len == text.size() ? 0 : len;
                break;
            }
    }
    Edt->setSelection(p, text.size() - p);
    CBxCase->setEnabled(true);
    BtnDo->setText(QStringLiteral("искать далее"));
    SetMsg({}, {});
    if (Tree && FMultiSelect)
        Tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TFmSearch::SetMsg(const QString &first, const QString &second) {
    Lbl->setText(first);
    Msg->setText(second);
    // The window ends 6 pixels below the last used control; bottom() is top + height - 1, hence
    // the + 1. The heights are 87 for the button, 110 with Lbl and 142 with Msg.
    int h = BtnDo->geometry().bottom() + 1 + 6;
    if (!second.isEmpty())
        h = Msg->geometry().bottom() + 1 + 6;
    else if (!first.isEmpty())
        h = Lbl->geometry().bottom() + 1 + 6;
    setFixedHeight(h);
}

void TFmSearch::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        if (FSearching)
            StopSearching();
        else
            QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFmSearch::closeEvent(QCloseEvent *e) {
    // Clears the flag first, so that reject(), which QDialog::closeEvent() calls, closes the
    // window instead of only stopping. exec() cannot return until StartSearching() has unwound.
    if (FSearching)
        StopSearching();
    QDialog::closeEvent(e);
}

void TFmSearch::reject() {
    if (FSearching) {
        StopSearching();
        return;
    }
    QDialog::reject();
}
