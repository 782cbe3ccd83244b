/*
 * Checks that the Qt open panel starts in home's Documents folder when it exists, and in home
 * otherwise, with an empty file-name field. A zero-delay timer fires inside the modal dialog's
 * event loop. It reads the active QFileDialog's folder and name field, then rejects the dialog, so
 * runModal returns no selection.
 */
#include "platform/linux/QtOpenPanel.h"

#include "tests/support/InkoraFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class QtOpenPanelTest : public InkoraFixture
{
};

TEST_F(QtOpenPanelTest, OpensInAFolderThatIsThereWithNothingInTheNameField)
{
    const struct
    {
        const char *name;
        bool documentsFolder;
        QString expected;
    } rows[] = {
        {"NoDocumentsFolder", false, home()},
        {"DocumentsFolder", true, home() + QStringLiteral("/Documents")},
    };
    // The offscreen platform cannot size a dialog's window from its contents.
    log().expectWarning(QStringLiteral("This plugin does not support propagateSizeHints()"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Documents is created or removed for each row, because the starting folder depends on
        // whether it exists.
        QDir documents(home() + QStringLiteral("/Documents"));
        if (row.documentsFolder)
            ASSERT_TRUE(documents.mkpath(QStringLiteral(".")));
        else
            ASSERT_TRUE(documents.removeRecursively());
        QString folder;
        QString name = QStringLiteral("(no dialog)");
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // With no modal file dialog active, folder stays empty and name keeps its marker, so
            // the expectations below fail.
            if (!dialog)
                return;
            folder = dialog->directory().absolutePath();
            const auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name = field ? field->text() : QStringLiteral("(no name field)");
            dialog->reject();
        });
        EXPECT_TRUE(platform::QtOpenPanel().runModal({}).isEmpty());
        EXPECT_EQ(folder, row.expected);
        EXPECT_EQ(name, QString()) << "a name would stand in for the chosen file";
    }
}

} // namespace
