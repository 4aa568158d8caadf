// The Qt dialogs behind the dialog seam, and the scripted stand-in that the other widget tests rely on.
#include "support/scripted_dialogs.h"
#include "ui/dialogs.h"
#include "ui/qt_translation.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvenil {
namespace {

// Runs `answer` on the modal dialog of the given type as soon as it is up. The test fails rather than hangs:
// a dialog that is not up within 2 s fails it and is closed unanswered when it comes later (for a minute),
// and an answer that leaves the dialog open fails it and the dialog is closed.
template <typename Modal> void when_shown(std::function<void(Modal&)> answer) {
    constexpr int answer_within = 200; // polls, 10 ms apart
    constexpr int close_within = 6000;
    // This function returns before the dialog exists: the caller starts the blocking dialog call
    // next, and that dialog's own event loop fires this timer. So when_shown must come before the
    // call that opens the dialog, and the timer lives on the heap under qApp.
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, answer] {
        ++*tries;
        // The cast gives null both when nothing modal is up and when the modal widget is of
        // another type, so a message box met while waiting for a file dialog counts as no dialog
        // yet.
        auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget());
        if (modal) {
            // Stopped before the answer runs, because an answer that processes events would
            // otherwise let the poll fire again on the same dialog. deleteLater is needed since
            // this lambda belongs to the timer that is calling it.
            poll->stop();
            poll->deleteLater();
            // A dialog found on poll 200 is still answered, one found on poll 201 is not. By then
            // the failure is reported and the test may have moved on, so variables the answer
            // captured by reference may be gone.
            if (*tries > answer_within) {
                ADD_FAILURE() << "the dialog came late; closing it unanswered";
                modal->reject();
                return;
            }
            // The pointer turns null if the answer destroys the dialog, so the check below does
            // not touch a deleted object.
            QPointer<Modal> shown = modal;
            answer(*modal);
            if (shown && shown->isVisible()) {
                ADD_FAILURE() << "the answer left the dialog open; closing it";
                shown->reject();
            }
        } else if (*tries == answer_within) {
            // Equality, not >=, reports the missing dialog once, while polling goes on so that a
            // late dialog is closed instead of blocking the run. At 6000 polls of 10 ms, a minute,
            // the timer gives up.
            ADD_FAILURE() << "no dialog appeared within 2 s";
        } else if (*tries >= close_within) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

const QList<FileFilter> csv_filters = {{QStringLiteral("CSV файл"), QStringLiteral("*.csv")},
                                       {QStringLiteral("Все файлы"), QStringLiteral("*.*")}};

TEST(QtDialogs, SaveDialogShowsTheFiltersAndAddsTheDefaultExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList shown_filters;
    QString shown_suffix;
    when_shown<QFileDialog>([&](QFileDialog& dialog) {
        shown_filters = dialog.nameFilters();
        shown_suffix = dialog.defaultSuffix();
        dialog.selectFile(dir.filePath(QStringLiteral("таблица")));
        // QFileDialog redeclares accept() as protected, so it is called by name through the
        // meta-object system.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const QString chosen = dialogs().save_file(nullptr, csv_filters, QStringLiteral(".csv"));

    // A label and its pattern are joined into one Qt name filter: "CSV файл" and "*.csv" become
    // "CSV файл (*.csv)".
    EXPECT_EQ(shown_filters,
              QStringList({QStringLiteral("CSV файл (*.csv)"), QStringLiteral("Все файлы (*.*)")}));
    // The extension goes in with its dot, ".csv", and the dialog holds the suffix without it.
    EXPECT_EQ(shown_suffix, QStringLiteral("csv"));
    EXPECT_EQ(QDir::cleanPath(chosen), QDir::cleanPath(dir.filePath(QStringLiteral("таблица.csv"))));
}

TEST(QtDialogs, ANameWithoutExtensionTakesTheChosenFiltersExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<FileFilter> track_filters = {{QStringLiteral("GPX файл"), QStringLiteral("*.gpx")},
                                             {QStringLiteral("CSV файл"), QStringLiteral("*.csv")},
                                             {QStringLiteral("Все файлы"), QStringLiteral("*")}};
    // One step down picks CSV, so "track" becomes track.csv instead of taking the .gpx default.
    // Two steps pick "*", which names no extension, so the default applies and gives track.gpx. A
    // typed "track.txt" keeps its own extension even under the CSV filter.
    const struct {
        int filter_steps; // presses of the down arrow in the filter list, as a user chooses
        const char* typed;
        const char* saved;
    } cases[] = {{1, "track", "track.csv"},
                 {0, "track", "track.gpx"},
                 {2, "track", "track.gpx"},
                 {1, "track.txt", "track.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        when_shown<QFileDialog>([&](QFileDialog& dialog) {
            // This is the object name inside Qt's own widget dialog; a native system dialog has no
            // such child. A failed ASSERT leaves only this lambda, after which when_shown finds
            // the dialog open and closes it.
            auto* filter_list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(filter_list, nullptr);
            for (int i = 0; i < c.filter_steps; ++i) {
                // A key press makes the combo box emit its activated signal as a user's choice
                // does; setCurrentIndex would change the index without emitting it.
                QTest::keyClick(filter_list, Qt::Key_Down);
            }
            dialog.selectFile(dir.filePath(QString::fromUtf8(c.typed)));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        const QString chosen = dialogs().save_file(nullptr, track_filters, QStringLiteral(".gpx"));
        EXPECT_EQ(QDir::cleanPath(chosen), QDir::cleanPath(dir.filePath(QString::fromUtf8(c.saved))));
    }
}

// Saves under the given place (none for an empty key) and tells the folder the dialog started in.
QString save_in_place(const QString& place, const QString& chosen) {
    QString started_in;
    when_shown<QFileDialog>([&](QFileDialog& dialog) {
        // Read before selectFile, because selecting a full path moves the dialog to that file's
        // folder and would hide where it started.
        started_in = QDir::cleanPath(dialog.directory().absolutePath());
        dialog.selectFile(chosen);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    // The optional is declared outside the if so that the place stays in force during save_file; a
    // local inside the braces would end before the dialog opens.
    std::optional<FileDialogPlace> scope;
    if (!place.isEmpty()) {
        scope.emplace(place);
    }
    dialogs().save_file(nullptr, csv_filters, QStringLiteral(".csv"));
    return started_in;
}

TEST(QtDialogs, EachKindOfFileStartsInTheFolderWhereItsLastFileWasChosen) {
    QTemporaryDir tables;
    QTemporaryDir routes;
    ASSERT_TRUE(tables.isValid() && routes.isValid());
    const QString tables_folder = QDir::cleanPath(tables.path());
    const QString routes_folder = QDir::cleanPath(routes.path());
    const QString csv = QStringLiteral("csv_output");
    const QString route = QStringLiteral("route_files");

    // The first two saves only teach each place its folder. The calls then alternate, so a single
    // shared last folder would give the routes folder for the third save and fail the check.
    // Accepting only returns a path, so no file is created.
    save_in_place(csv, tables.filePath(QStringLiteral("a.csv")));
    save_in_place(route, routes.filePath(QStringLiteral("b.csv")));
    EXPECT_EQ(save_in_place(csv, tables.filePath(QStringLiteral("c.csv"))), tables_folder);
    EXPECT_EQ(save_in_place(route, routes.filePath(QStringLiteral("d.csv"))), routes_folder);
    // A dialog without a place changes no place's folder (Qt's own last folder is then the tables').
    save_in_place({}, tables.filePath(QStringLiteral("e.csv")));
    EXPECT_EQ(save_in_place(route, routes.filePath(QStringLiteral("f.csv"))), routes_folder);

    // A remembered folder that is gone is not offered.
    ASSERT_TRUE(tables.remove());
    // Only the removed folder is ruled out, since the test does not fix which folder is offered
    // instead.
    EXPECT_NE(save_in_place(csv, routes.filePath(QStringLiteral("g.csv"))), tables_folder);
}

TEST(QtDialogs, QtsOwnTextsAreRussian) {
    ASSERT_TRUE(install_qt_translation(*qApp));
    QStringList buttons;
    when_shown<QFileDialog>([&](QFileDialog& dialog) {
        for (const QPushButton* button :
             dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        dialog.reject();
    });
    dialogs().save_file(nullptr, csv_filters, QStringLiteral(".csv"));
    // The order of buttons in the box depends on the platform's style, so they are sorted. "&"
    // sorts before Cyrillic letters, which puts the save button first.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Сохранить"), QStringLiteral("Отмена")}));
}

TEST(QtDialogs, CancelledOpenDialogsAnswerEmpty) {
    when_shown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(dialogs().open_file(nullptr, csv_filters), QString());
    when_shown<QFileDialog>([](QFileDialog& dialog) {
        // This mode lets several existing files be chosen, which is what open_files promises over
        // open_file.
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        dialog.reject();
    });
    EXPECT_EQ(dialogs().open_files(nullptr, csv_filters), QStringList());
}

TEST(QtDialogs, MessageBoxesCarryTitleTextAndTheirIcon) {
    const struct {
        void (Dialogs::*show)(QWidget*, const QString&, const QString&);
        QMessageBox::Icon icon;
    } kinds[] = {{&Dialogs::information, QMessageBox::Information},
                 {&Dialogs::warning, QMessageBox::Warning},
                 {&Dialogs::error, QMessageBox::Critical}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(int(kind.icon));
        QString title;
        QString text;
        // None of the cases expects NoIcon, so a box that was never answered fails the icon check
        // too.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        when_shown<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            box.accept();
        });
        (dialogs().*kind.show)(nullptr, QStringLiteral("Ошибка"), QStringLiteral("Нет данных"));
        EXPECT_EQ(title, QStringLiteral("Ошибка"));
        EXPECT_EQ(text, QStringLiteral("Нет данных"));
        EXPECT_EQ(icon, kind.icon);
    }
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryCall) {
    ScriptedDialogs scripted;
    // Construction alone installs the object, so the calls through dialogs() below reach it.
    ASSERT_EQ(&dialogs(), &scripted);
    scripted.answer_open(QStringLiteral("a.gpx"));
    // An empty path that was queued is a deliberate cancel and does not fail the test, unlike an
    // empty queue.
    scripted.answer_open(QString());
    scripted.answer_open_many({QStringLiteral("1.gpx"), QStringLiteral("2.gpx")});
    scripted.answer_save(QStringLiteral("out.csv"));

    EXPECT_EQ(dialogs().open_file(nullptr, csv_filters), QStringLiteral("a.gpx"));
    EXPECT_EQ(dialogs().open_file(nullptr, {}), QString());
    EXPECT_EQ(dialogs().open_files(nullptr, csv_filters), QStringList({"1.gpx", "2.gpx"}));
    dialogs().warning(nullptr, QStringLiteral("Внимание"), QStringLiteral("Нет точек"));
    EXPECT_EQ(dialogs().save_file(nullptr, csv_filters, QStringLiteral(".csv")), QStringLiteral("out.csv"));

    using Kind = DialogCall::Kind;
    // The indices follow the order of showing: two open_file calls at 0 and 1, open_files at 2,
    // the warning at 3 and save_file at 4. Calls of open_files have a kind of their own, hence two
    // for open_file below.
    ASSERT_EQ(scripted.calls().size(), 5u);
    EXPECT_EQ(scripted.calls()[0].kind, Kind::open_file);
    EXPECT_EQ(scripted.calls()[0].filters, csv_filters);
    EXPECT_EQ(scripted.calls()[3].kind, Kind::warning);
    EXPECT_EQ(scripted.calls()[3].title, QStringLiteral("Внимание"));
    EXPECT_EQ(scripted.calls()[3].text, QStringLiteral("Нет точек"));
    EXPECT_EQ(scripted.calls()[4].default_extension, QStringLiteral(".csv"));
    EXPECT_EQ(scripted.calls_of(Kind::open_file).size(), 2u);
    ASSERT_EQ(scripted.messages().size(), 1u);
    EXPECT_EQ(scripted.messages()[0].kind, Kind::warning);
}

TEST(QtDialogs, OwnDialogsRunModalUntilClosed) {
    QDialog dialog;
    bool was_modal = false;
    when_shown<QDialog>([&](QDialog& shown) {
        // Comparing addresses shows that exec runs the caller's own dialog.
        was_modal = &shown == &dialog && shown.isModal();
        shown.accept();
    });
    EXPECT_EQ(dialogs().exec(dialog), QDialog::Accepted);
    EXPECT_TRUE(was_modal);
}

TEST(ScriptedDialogs, OwnDialogsAreShownToTheirScriptAndGiveTheResultItLeft) {
    ScriptedDialogs scripted;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Добавить точку вручную"));
    bool visible_to_script = false;
    scripted.answer_exec([&](QDialog& shown) {
        visible_to_script = shown.isVisible();
        shown.accept();
    });
    // The second script serves the second exec of the same dialog, which shows that an earlier
    // Accepted result does not carry over.
    scripted.answer_exec([](QDialog& shown) { shown.reject(); });

    EXPECT_EQ(dialogs().exec(dialog), QDialog::Accepted);
    EXPECT_TRUE(visible_to_script);
    EXPECT_EQ(dialogs().exec(dialog), QDialog::Rejected);
    ASSERT_EQ(scripted.calls_of(DialogCall::Kind::exec).size(), 2u);
    EXPECT_EQ(scripted.calls()[0].title, QStringLiteral("Добавить точку вручную"));
}

TEST(ScriptedDialogs, TheMessageHookSeesEachBoxWhileItIsOpen) {
    ScriptedDialogs scripted;
    std::vector<QString> seen;
    scripted.while_message_open([&](const DialogCall& call) {
        seen.push_back(call.title + '|' + call.text);
        // seen has just grown, so the sizes match, 1 and then 2, only if the box was recorded
        // before the hook was called.
        EXPECT_EQ(scripted.calls().size(), seen.size()) << "the box is recorded before the hook runs";
    });
    dialogs().information(nullptr, QStringLiteral("Успех"), QStringLiteral("Сохранено!"));
    dialogs().error(nullptr, QStringLiteral("Ошибка"), QStringLiteral("a.gpx:\nнет точек"));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Успех|Сохранено!"),
                                          QStringLiteral("Ошибка|a.gpx:\nнет точек")}));
}

TEST(ScriptedDialogs, FailsTheTestOnAMissingOrAnUnusedAnswer) {
    // The macro passes only on exactly one non-fatal failure containing the given text, so the
    // inner EXPECT_EQ must hold: the missing answer is reported and still acts as a cancel.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs scripted;
            EXPECT_EQ(dialogs().save_file(nullptr, {}, QStringLiteral(".gpx")), QString());
        },
        "no answer queued");
    // The inner braces end the object's life inside the macro, so the failure its destructor
    // raises is caught here.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs scripted;
            scripted.answer_open_many({QStringLiteral("x.gpx")});
        },
        "never used");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs scripted;
            QDialog dialog;
            EXPECT_EQ(dialogs().exec(dialog), QDialog::Rejected);
        },
        "no script queued");
    // The script does nothing, so the dialog is still open when it returns; this is reported and
    // the result is Rejected.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs scripted;
            QDialog dialog;
            scripted.answer_exec([](QDialog&) {});
            EXPECT_EQ(dialogs().exec(dialog), QDialog::Rejected);
        },
        "left the dialog");
    {
        // Not wrapped in the macro, so a failure raised by the destructor here would fail this
        // test.
        ScriptedDialogs scripted;
        scripted.answer_open(QStringLiteral("x.gpx"));
        scripted.discard_unused_answers();
    }
    EXPECT_EQ(dynamic_cast<ScriptedDialogs*>(&dialogs()), nullptr) << "the Qt dialogs are back";
}

} // namespace
} // namespace orvenil
