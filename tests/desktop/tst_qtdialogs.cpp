#include "LMTestRegistry.h"

#include "LMDialogs.h"

#include <QDir>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Qt's dialogs as LMDialogs opens them: the output folder panel has its own title and
// starts in the last output folder, never where photos were last added from; an alert's
// question reads on one or two lines.
class TestQtDialogs : public QObject
{
    Q_OBJECT

private:
    // The panel open on window, once it shows.
    static QFileDialog *openPanel(QWidget *window)
    {
        QFileDialog *panel = window->findChild<QFileDialog *>();
        for (int i = 0; i < 50 && !(panel && panel->isVisible()); ++i) {
            QTest::qWait(20);
            panel = window->findChild<QFileDialog *>();
        }
        return panel && panel->isVisible() ? panel : nullptr;
    }
    // Accepts or rejects the panel as its buttons do.
    static void answer(QDialog *panel, bool accept)
    {
        QMetaObject::invokeMethod(panel, accept ? "accept" : "reject");
    }

private slots:
    void alertQuestionIsNotSqueezed()
    {
        QSize size;
        int lines = 0;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            size = box->size();
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (label->text() == QLatin1String("Do you want to delete all the photos?"))
                    lines = label->height() / label->fontMetrics().lineSpacing();
            }
            box->reject();
        });
        LMDialogs::Alert alert;
        alert.title = QStringLiteral("Note");
        alert.message = QStringLiteral("Do you want to delete all the photos?");
        alert.defaultButton = QStringLiteral("OK");
        alert.alternateButton = QStringLiteral("Cancel");
        QCOMPARE(LMDialogs::instance().runModalAlert(alert), int(LMDialogs::AlertAlternate));
        QVERIFY2(size.width() >= 380, qPrintable(QString::number(size.width())));
        QVERIFY(lines >= 1 && lines <= 2);
    }

    void outputPanelStartsInItsOwnLastFolder()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("photos"));
        QDir(root.path()).mkpath(QStringLiteral("out"));
        const QString photos = root.filePath(QStringLiteral("photos"));
        const QString out = root.filePath(QStringLiteral("out"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(photos + QStringLiteral("/a.png")));

        QMainWindow window;
        window.show();
        LMDialogs &dialogs = LMDialogs::instance();

        // Photos added from their folder.
        QStringList added;
        dialogs.beginOpenFiles(&window, {QStringLiteral("png")}, [&added](int, QStringList paths) { added = paths; });
        QFileDialog *files = openPanel(&window);
        QVERIFY(files);
        files->setDirectory(photos);
        files->selectFile(QStringLiteral("a.png"));
        answer(files, true);
        QTRY_COMPARE(added, QStringList{photos + QStringLiteral("/a.png")});
        QTRY_VERIFY(!window.findChild<QFileDialog *>());

        // The first output panel: its title, and not the photos' folder.
        QString chosen;
        int result = -1;
        dialogs.beginChooseFolder(&window, QStringLiteral("Save"), nullptr, [&](int r, QString folder) {
            result = r;
            chosen = folder;
        });
        QFileDialog *output = openPanel(&window);
        QVERIFY(output);
        QCOMPARE(output->windowTitle(), QStringLiteral("Choose Output Folder"));
        QCOMPARE(output->labelText(QFileDialog::Accept), QStringLiteral("Save"));
        QVERIFY(output->directory().absolutePath() != QDir(photos).absolutePath());
        QCOMPARE(output->directory().absolutePath(), QDir(LMDialogs::outputFolderStart()).absolutePath());
        output->setDirectory(root.path());
        output->selectFile(QStringLiteral("out"));
        answer(output, true);
        QTRY_COMPARE(result, int(LMDialogs::PanelOK));
        QCOMPARE(QDir(chosen).absolutePath(), QDir(out).absolutePath());
        QTRY_VERIFY(!window.findChild<QFileDialog *>());

        // The next one starts there; cancelling it keeps it.
        dialogs.beginChooseFolder(&window, QStringLiteral("Save"), nullptr, [&](int r, QString) { result = r; });
        output = openPanel(&window);
        QVERIFY(output);
        QCOMPARE(output->directory().absolutePath(), QDir(out).absolutePath());
        output->setDirectory(photos);
        answer(output, false);
        QTRY_COMPARE(result, int(LMDialogs::PanelCancel));
        QCOMPARE(QDir(LMDialogs::outputFolderStart()).absolutePath(), QDir(out).absolutePath());
    }

    // Add Folders: titled for its action, wide enough for its columns, starting where the
    // last folders were added from, with "Include subfolders" remembered.
    void addFoldersPanelStartsWhereFoldersCameFrom()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("trips/summer"));
        const QString trips = root.filePath(QStringLiteral("trips"));
        QMainWindow window;
        window.show();
        LMDialogs &dialogs = LMDialogs::instance();

        QStringList added;
        dialogs.beginOpenFolders(&window, [&added](int, QStringList paths) { added = paths; });
        QFileDialog *panel = openPanel(&window);
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Add Folders"));
        QVERIFY(panel->width() >= 800);
        auto *subfolders = panel->findChild<QCheckBox *>(QStringLiteral("m_includeSubfolders"));
        QVERIFY(subfolders);
        QCOMPARE(subfolders->text(), QStringLiteral("Include subfolders"));
        QVERIFY(!subfolders->isChecked());
        subfolders->setChecked(true);
        panel->setDirectory(trips);
        panel->selectFile(QStringLiteral("summer"));
        answer(panel, true);
        QTRY_COMPARE(added.size(), 1);
        QVERIFY(LMDialogs::includesSubfolders());
        QTRY_VERIFY(!window.findChild<QFileDialog *>());

        dialogs.beginOpenFolders(&window, [](int, QStringList) {});
        panel = openPanel(&window);
        QVERIFY(panel);
        QCOMPARE(panel->directory().absolutePath(), QDir(trips).absolutePath());
        QVERIFY(panel->findChild<QCheckBox *>(QStringLiteral("m_includeSubfolders"))->isChecked());
        answer(panel, false);
        QTRY_VERIFY(!window.findChild<QFileDialog *>());

        // The file panels are titled for theirs.
        dialogs.beginOpenFile(&window, {QStringLiteral("png")}, [](int, QStringList) {});
        panel = openPanel(&window);
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Add Image Watermark"));
        answer(panel, false);
        QTRY_VERIFY(!window.findChild<QFileDialog *>());
    }
};

LM_REGISTER_TEST(TestQtDialogs);
#include "tst_qtdialogs.moc"
