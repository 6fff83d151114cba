/*
 * Runs the modal edit of a time border on a working copy, so that rejecting the dialog leaves the
 * caller's value as it was.
 */
#include "ExtDTValProp.h"

#include "ExtDTFrame.h"
#include "ExtValProp.h"

#include <QDialog>
#include <memory>

bool ChangeExtDTValue(TExtDTValue *value, const QString &caption) {
    if (!value)
        return false;
    // Declared before the form, so it outlives the frame that keeps pointers into it.
    TExtDTValue work;
    value->AssignTo(work);
    auto *frame = new TfrExtDTVal(nullptr);
    std::unique_ptr<QDialog> form(MakeBorderForm(QStringLiteral("fExtDTVal"), caption, frame));
    frame->InitExtDTValueFrame(&work);
    if (form->exec() != QDialog::Accepted)
        return false;
    work.AssignTo(*value);
    return true;
}
