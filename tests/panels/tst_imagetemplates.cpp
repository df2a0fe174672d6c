#include "LMComposeFixture.h"
#include "LMTabTestDelegate.h"
#include "LMTestRegistry.h"

#include "LMDialogs.h"
#include "LMImageBrowserView.h"
#include "LMImageTabViewController.h"
#include "LMImageWaterTemplateTipView.h"
#include "LMImageWatermarkItem.h"
#include "LMPublicResource.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the one-file panel with the path given.
struct OneFileDialogs : LMDialogs {
    OneFileDialogs() { LMDialogs::setInstance(this); }
    ~OneFileDialogs() override { LMDialogs::setInstance(nullptr); }
    void beginOpenFile(QWidget *, const QStringList &types, std::function<void(int, QStringList)> done) override
    {
        extensions = types;
        done(answer.isEmpty() ? PanelCancel : PanelOK, answer.isEmpty() ? QStringList() : QStringList{answer});
    }
    QString answer;
    QStringList extensions;
};

} // namespace

// Picture watermarks from files, the templates each becomes, applying and deleting them.
class TestImageTemplates : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Fixture {
        OneFileDialogs dialogs;
        LMTabTestDelegate delegate;
        LMImageTemplateStore templates;
        LMImageTabViewController tab{templates};

        explicit Fixture(const QString &photo, bool withPhoto = true)
        {
            if (withPhoto)
                delegate.document.appendPhotos({LMImageItemDataItem::initWithPathFile(photo)});
            tab.setDelegate(&delegate);
            tab.setEditingContext(&delegate.context);
            tab.resize(320, 300);
            tab.show();
        }
        const LMWatermarkList &marks() const { return delegate.shownPhoto()->arrWaterObj(); }
        const LMImageWatermarkItem *mark(qint64 i) const
        {
            return dynamic_cast<const LMImageWatermarkItem *>(marks().at(i).get());
        }
        void add(const QString &path)
        {
            dialogs.answer = path;
            tab.addImageWater();
        }
        QStringList templatePaths() const
        {
            QStringList paths;
            for (const auto &item : tab.waterImgDataArray())
                paths.append(item->watermarkPath());
            return paths;
        }
        bool tipShown() const { return tab.imageWaterTemplateTips()->isVisible() && !tab.waterImageBrowser()->isVisible(); }
        void select(qint64 index) { tab.waterImageBrowser()->setSelectionIndexes({index}, false); }
    };

    QString picture(const QString &folder, const QString &name, const QSize &size = QSize(20, 10))
    {
        QDir().mkpath(m_dir.filePath(folder));
        const QString path = ComposeFixture::writePhoto(m_dir, folder + QLatin1Char('/') + name, size, Qt::blue);
        if (path.isEmpty())
            qFatal("cannot write a test picture");
        return path;
    }
    QString photo() { return picture(QStringLiteral("photos"), QStringLiteral("photo.png"), QSize(300, 200)); }
    static QString templateFolder() { return LMImageWaterTemplateItem::templateFolderPath(); }
    static QString temporaryFolder() { return LMImageWaterTemplateItem::temporaryFolderPath(); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init()
    {
        QDir(templateFolder()).removeRecursively();
        QDir(temporaryFolder()).removeRecursively();
    }

    // The same file twice: two watermarks and two template copies, the second renamed.
    void addingAPictureMakesAWatermarkAndATemplate()
    {
        Fixture f(photo());
        QVERIFY(f.tipShown());
        const QString logo = picture(QStringLiteral("mine"), QStringLiteral("logo.png"));
        f.add(logo);
        f.add(logo);

        QCOMPARE(f.dialogs.extensions, LMPublicResource::supportTypes());
        QCOMPARE(f.marks().size(), 2);
        QCOMPARE(f.mark(1)->imagePath(), logo);
        QCOMPARE(f.mark(1)->image().size(), QSize(20, 10));
        QCOMPARE(f.delegate.editing(), 1);
        QCOMPARE(f.delegate.refreshedIndex, 1);
        QVERIFY(f.delegate.needSave);
        const QDir folder(templateFolder());
        QCOMPARE(f.templatePaths(), QStringList({folder.filePath(QStringLiteral("logo.png")),
                                                 folder.filePath(QStringLiteral("logo_1.png"))}));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("logo_1.png"))));
        QVERIFY(!f.tipShown());
        QCOMPARE(f.tab.waterImageBrowser()->model()->rowCount(), 2);

        // Each addition is one undo step.
        f.delegate.document.undoStack()->undo();
        QCOMPARE(f.marks().size(), 1);
    }

    void refusesWhatCannotBeDecodedOrCancelled()
    {
        Fixture f(photo());
        const QString broken = m_dir.filePath(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n not really");
        file.close();
        f.add(broken);
        f.add(QString());
        QCOMPARE(f.marks().size(), 0);
        QVERIFY(f.tab.waterImgDataArray().isEmpty());
        QCOMPARE(f.delegate.document.undoStack()->count(), 0);
    }

    // An applied template is a fresh watermark of its picture, through one copy in the
    // temporary folder that every later application reuses as it is.
    void applyingUsesDefaultsAndOneTemporaryCopy()
    {
        Fixture f(photo());
        f.add(picture(QStringLiteral("mine"), QStringLiteral("stamp.png")));
        LMShadow shadow;
        shadow.blurRadius = 12.0;
        f.delegate.document.setWatermarkTransparency(f.delegate.shownPhoto(), 0, 0.3);
        f.delegate.document.setWatermarkAngle(f.delegate.shownPhoto(), 0, 40.0);
        f.delegate.document.setWatermarkShadow(f.delegate.shownPhoto(), 0, shadow);
        f.select(0);
        QCOMPARE(f.tab.imageWaterTemplateIndex(), 0);
        QVERIFY(f.tab.doesBrowserSelectItem());

        f.tab.applyImageWaterTemplate();
        const QString copy = QDir(temporaryFolder()).filePath(QStringLiteral("stamp.png"));
        QVERIFY(QFile::exists(copy));
        QFile marked(copy);
        QVERIFY(marked.open(QIODevice::Append));
        marked.write("kept");
        marked.close();
        const qint64 markedSize = QFileInfo(copy).size();
        f.tab.applyImageWaterTemplate();

        QCOMPARE(f.marks().size(), 3);
        for (qint64 i : {1, 2}) {
            QCOMPARE(f.mark(i)->imagePath(), copy);
            QCOMPARE(f.mark(i)->transparency(), 1.0);
            QCOMPARE(f.mark(i)->photoRotDegree(), 0.0);
            QCOMPARE(f.mark(i)->photoShadow().blurRadius, LMShadow().blurRadius);
            QCOMPARE(f.mark(i)->photoShadow().color, LMShadow().color);
        }
        QCOMPARE(QFileInfo(copy).size(), markedSize);
        QCOMPARE(f.tab.waterImgDataArray().size(), 1);
        QCOMPARE(f.delegate.editing(), 2);

        // A template file removed behind the program's back makes no watermark.
        QVERIFY(QFile::remove(f.templatePaths().at(0)));
        f.tab.applyImageWaterTemplate();
        QCOMPARE(f.marks().size(), 3);
    }

    void withoutPhotosApplyStaysOff()
    {
        Fixture f(photo());
        f.add(picture(QStringLiteral("mine"), QStringLiteral("solo.png")));
        f.delegate.document.clearPhotos();
        f.select(0);
        QCOMPARE(f.tab.imageWaterTemplateIndex(), qint64(-1));
        QVERIFY(!f.tab.doesBrowserSelectItem());
        f.tab.applyImageWaterTemplate();
        QVERIFY(!QFileInfo::exists(temporaryFolder()));
    }

    // Deleting removes the copy in the template folder, never a file elsewhere.
    void deletingRemovesOnlyFilesInTheTemplateFolder()
    {
        Fixture f(photo());
        const QString own = picture(QStringLiteral("mine"), QStringLiteral("own.png"));
        f.add(own);
        const QString stored = f.templatePaths().at(0);
        QVERIFY(QFile::exists(stored));
        f.select(0);
        QTest::keyClick(f.tab.waterImageBrowser(), Qt::Key_Delete);
        QVERIFY(f.tab.waterImgDataArray().isEmpty());
        QVERIFY(!QFile::exists(stored));
        QVERIFY(QFile::exists(own));
        QVERIFY(f.tipShown());
        QCOMPARE(f.tab.imageWaterTemplateIndex(), qint64(-1));
    }

    void contextMenuDeletesAsTheDeleteKeyDoes_data()
    {
        QTest::addColumn<bool>("fromKeyboard");
        QTest::newRow("right click on the second") << false;
        QTest::newRow("Shift+F10 on the selected second") << true;
    }
    // A template's context menu, opened by the window's own mouse and key events, removes
    // it and its copy in the template folder.
    void contextMenuDeletesAsTheDeleteKeyDoes()
    {
        QFETCH(bool, fromKeyboard);
        Fixture f(photo());
        f.add(picture(QStringLiteral("mine"), QStringLiteral("first.png")));
        f.add(picture(QStringLiteral("mine"), QStringLiteral("second.png")));
        const QStringList stored = f.templatePaths();
        QCOMPARE(stored.size(), 2);
        LMImageBrowserView *browser = f.tab.waterImageBrowser();
        f.tab.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.tab));
        browser->setFocus();
        if (fromKeyboard) {
            f.select(1);
            QTest::keyClick(f.tab.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            f.select(0);
            const QRect second = browser->visualRect(browser->model()->index(1, 0));
            QTest::mouseClick(f.tab.windowHandle(), Qt::RightButton, {},
                              browser->viewport()->mapTo(&f.tab, second.center()));
        }
        auto *menu = browser->findChild<QMenu *>(QStringLiteral("m_imageTemplateContextMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Delete Template"));
        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(f.templatePaths(), QStringList{stored.at(0)});
        QVERIFY(!QFile::exists(stored.at(1)));
        QCOMPARE(f.tab.imageWaterTemplateIndex(), qint64(-1));
    }

    // Without a template folder the template is the user's own file, which deleting the
    // template leaves alone.
    void aTemplateOutsideTheFolderLeavesTheUsersFile()
    {
        QFile blocker(templateFolder());
        QDir().mkpath(QFileInfo(templateFolder()).absolutePath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Fixture f(photo());
        const QString own = picture(QStringLiteral("mine"), QStringLiteral("keep.png"));
        f.add(own);
        QCOMPARE(f.templatePaths(), QStringList{own});
        f.select(0);
        QTest::keyClick(f.tab.waterImageBrowser(), Qt::Key_Backspace);
        QVERIFY(f.tab.waterImgDataArray().isEmpty());
        QVERIFY(QFile::exists(own));
        QVERIFY(QFile::remove(templateFolder()));
    }
};

LM_REGISTER_TEST(TestImageTemplates);
#include "tst_imagetemplates.moc"
