/*
 * Asks the user to approve a list of changes before an upload goes on. The dialog is built on the
 * stack, run through dialogs(), and its result reduced to yes or no.
 */
#include "device/upload_changes_dialog.h"

#include "ui/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvenil {

bool agree_to_changes(const QString& chosen_file, const std::vector<std::string>& changes) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Изменения для прибора"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro =
        new QLabel(QStringLiteral("Прибор не примет файл «%1» как есть. В него уйдёт копия с такими "
                                  "изменениями; сам файл останется прежним.")
                       .arg(QDir::toNativeSeparators(chosen_file)));
    intro->setWordWrap(true);
    // Adding a widget to the layout makes the dialog its parent, so the stack dialog deletes it on
    // return.
    layout->addWidget(intro);

    QStringList lines;
    for (const std::string& change : changes) {
        lines << QString::fromStdString(change);
    }
    auto* list = new QPlainTextEdit(lines.join(u'\n'));
    list->setObjectName(QStringLiteral("changes"));
    list->setReadOnly(true);
    // Each change keeps to one row; long ones scroll sideways.
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Загрузить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // Without these two connections the buttons would not close the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(680, 380);

    // Escape or closing the window also counts as a refusal.
    return dialogs().exec(dialog) == QDialog::Accepted;
}

} // namespace orvenil
