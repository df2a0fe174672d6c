#include "LMComposeFixture.h"
#include "LMTabTestDelegate.h"
#include "LMTestRegistry.h"

#include "LMImageWatermarkItem.h"
#include "LMTableView.h"
#include "LMTextTabViewController.h"
#include "LMTextWatermarkItem.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

// Storing, applying and deleting text templates, and the table that shows them.
class TestTextTemplates : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Fixture {
        LMTabTestDelegate delegate;
        LMTextTemplateStore templates;
        LMTextTabViewController tab{templates};

        explicit Fixture(const QStringList &photos)
        {
            LMImageItemList items;
            for (const QString &path : photos)
                items.append(LMImageItemDataItem::initWithPathFile(path));
            delegate.document.appendPhotos(items);
            tab.setDelegate(&delegate);
            tab.setEditingContext(&delegate.context);
            tab.resize(320, 300);
            tab.setWaterTextTableViewEnabled(true);
            tab.show();
        }
        LMTableView *table() const { return tab.waterTextTableView(); }
        std::shared_ptr<LMImageItemDataItem> photo(qint64 i) const { return delegate.document.photo(i); }
        // Puts the watermark on the shown photo and picks it.
        void pick(const std::shared_ptr<LMWatermarkBaseItem> &watermark)
        {
            const std::shared_ptr<LMImageItemDataItem> shown = delegate.shownPhoto();
            delegate.document.insertWatermark(shown, shown->arrWaterObj().size(), watermark);
            delegate.pick(shown->arrWaterObj().size() - 1);
            delegate.forget();
        }
        QStringList templateTexts() const
        {
            QStringList texts;
            for (const LMTextWaterTemplate &entry : tab.waterTxtDataArray())
                texts.append(plainText(entry.item));
            return texts;
        }
        void storeTemplate(const std::shared_ptr<LMTextWatermarkItem> &watermark)
        {
            pick(watermark);
            tab.addToTextWaterTemplate();
        }
    };

    QString jpeg(const QString &name, const QSize &size)
    {
        return ComposeFixture::writePhoto(m_dir, name + QStringLiteral(".jpg"), size, Qt::white, false, "JPEG",
                                          qRound(72 / 0.0254));
    }

    static std::shared_ptr<LMTextWatermarkItem> text(const QString &content, const QRectF &rect, double pointSize = 24)
    {
        auto item = std::make_shared<LMTextWatermarkItem>();
        QTextCharFormat format;
        format.setFont(QFont(ComposeFixture::kFamily));
        format.setFontPointSize(pointSize);
        format.setForeground(QColor(200, 30, 30));
        QTextCursor(item->textStorage()).insertText(content, format);
        item->setWaterInPhotoRect(rect);
        item->setPhotoRotDegree(15.0);
        return item;
    }
    static QString plainText(const std::shared_ptr<LMWatermarkBaseItem> &watermark)
    {
        const auto *item = dynamic_cast<const LMTextWatermarkItem *>(watermark.get());
        return item ? item->textStorage()->toPlainText() : QStringLiteral("<not a text>");
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void storesIndependentClonesWithTheNominalSize()
    {
        Fixture f({jpeg(QStringLiteral("store"), QSize(1000, 800))});
        const std::shared_ptr<LMTextWatermarkItem> edited = text(QStringLiteral("Tessivo"), QRectF(100, 200, 300, 50));
        f.storeTemplate(edited);
        f.tab.addToTextWaterTemplate();

        const LMTextWaterTemplateList &list = f.tab.waterTxtDataArray();
        QCOMPARE(list.size(), 2);
        QCOMPARE(f.table()->model()->rowCount(), 2);
        QCOMPARE(list.at(0).photoSize, QSizeF(1000, 800));
        QVERIFY(list.at(0).item != edited && list.at(1).item != list.at(0).item);
        QCOMPARE(list.at(0).item->waterInPhotoRect(), QRectF(100, 200, 300, 50));
        QCOMPARE(list.at(0).item->photoRotDegree(), 15.0);
        QTextCursor(edited->textStorage()).insertText(QStringLiteral("later "));
        QCOMPARE(plainText(list.at(0).item), QStringLiteral("Tessivo"));
        QVERIFY(!f.delegate.needSave);

        // Only a picked text watermark is stored.
        f.pick(std::make_shared<LMImageWatermarkItem>());
        f.tab.addToTextWaterTemplate();
        f.delegate.pick(-1);
        f.tab.addToTextWaterTemplate();
        QCOMPARE(f.tab.waterTxtDataArray().size(), 2);
    }

    // A template from a 1000 x 800 photo lands at the same relative place on another
    // photo; a template without a stored size lands unscaled.
    void appliesByTheTextRule_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<bool>("zeroStoredSize");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("twice the size") << QSize(2000, 1600) << false << QRectF(200, 400, 300, 50);
        QTest::newRow("its own photo") << QSize(1000, 800) << false << QRectF(100, 200, 300, 50);
        QTest::newRow("no stored size") << QSize(2000, 1600) << true << QRectF(100, 200, 300, 50);
    }
    void appliesByTheTextRule()
    {
        QFETCH(QSize, target);
        QFETCH(bool, zeroStoredSize);
        QFETCH(QRectF, expected);
        const QString source = jpeg(QStringLiteral("source"), QSize(1000, 800));
        const QString targetPath = jpeg(QStringLiteral("target%1").arg(target.width()), target);
        Fixture f({source, targetPath});
        f.storeTemplate(text(QStringLiteral("Tessivo"), QRectF(100, 200, 300, 50)));
        if (zeroStoredSize) {
            // As stored while the photo's file could not be read.
            QFile::remove(source);
            f.tab.addToTextWaterTemplate();
            QCOMPARE(f.tab.waterTxtDataArray().last().photoSize, QSizeF(0, 0));
        }
        f.delegate.context.setShownPhotoIndex(1);
        f.delegate.pick(-1);
        QSignalSpy selectionChanged(&f.tab, &LMTextTabViewController::templateSelectionChanged);
        f.table()->selectRow(f.tab.waterTxtDataArray().size() - 1);
        QVERIFY(f.tab.doesTabViewSelectItem());
        QCOMPARE(selectionChanged.count(), 1);

        f.tab.applyTextWaterTemplate();

        const LMWatermarkList &marks = f.photo(1)->arrWaterObj();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.at(0)->waterInPhotoRect(), expected);
        QCOMPARE(marks.at(0)->photoRotDegree(), 15.0);
        QCOMPARE(plainText(marks.at(0)), QStringLiteral("Tessivo"));
        QVERIFY(marks.at(0) != f.tab.waterTxtDataArray().last().item);
        QCOMPARE(f.tab.waterTxtDataArray().last().item->waterInPhotoRect(), QRectF(100, 200, 300, 50));
        QCOMPARE(f.delegate.editing(), 0);
        QCOMPARE(f.delegate.refreshedIndex, 0);
        QVERIFY(f.delegate.needSave);
    }

    // An empty picked text is removed and the editor closed before the copy goes on top,
    // and the whole application is one undo step.
    void applyingReplacesAnEmptyTextBeingEdited()
    {
        Fixture f({jpeg(QStringLiteral("empty"), QSize(1000, 800))});
        f.storeTemplate(text(QStringLiteral("Tessivo"), QRectF(10, 10, 100, 40)));
        const std::shared_ptr<LMImageItemDataItem> photo = f.photo(0);
        const LMWatermarkList before = photo->arrWaterObj();
        f.pick(std::make_shared<LMTextWatermarkItem>());
        f.delegate.openEditor();
        const LMWatermarkList withEmpty = photo->arrWaterObj();
        const int steps = f.delegate.document.undoStack()->count();
        f.table()->selectRow(0);

        f.tab.applyTextWaterTemplate();

        QCOMPARE(photo->arrWaterObj().size(), 2);
        QCOMPARE(photo->arrWaterObj().at(0), before.at(0));
        QCOMPARE(plainText(photo->arrWaterObj().at(1)), QStringLiteral("Tessivo"));
        QCOMPARE(f.delegate.calls, QStringList({QStringLiteral("refresh -1"), QStringLiteral("stopEditing 1"),
                                                QStringLiteral("refresh 1")}));
        QCOMPARE(f.delegate.editing(), 1);
        QUndoStack *undo = f.delegate.document.undoStack();
        QCOMPARE(undo->count(), steps + 1);
        undo->undo();
        QCOMPARE(photo->arrWaterObj(), withEmpty);
    }

    void applyingWithoutRowOrPhotosDoesNothing()
    {
        Fixture f({jpeg(QStringLiteral("none"), QSize(400, 300))});
        f.storeTemplate(text(QStringLiteral("Tessivo"), QRectF(10, 10, 100, 40)));
        f.tab.applyTextWaterTemplate();
        QCOMPARE(f.photo(0)->arrWaterObj().size(), 1);
        QVERIFY(!f.tab.doesTabViewSelectItem());
        f.table()->selectRow(0);
        f.delegate.document.clearPhotos();
        f.tab.applyTextWaterTemplate();
        QCOMPARE(f.delegate.refreshedIndex, -2);
    }

    void deleteKeyRemovesTheSelectedRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("backspace, second row") << int(Qt::Key_Backspace) << 1 << QStringList{"one", "three"};
        QTest::newRow("delete, first row") << int(Qt::Key_Delete) << 0 << QStringList{"two", "three"};
        QTest::newRow("no row selected") << int(Qt::Key_Backspace) << -1 << QStringList{"one", "two", "three"};
    }
    void deleteKeyRemovesTheSelectedRow()
    {
        QFETCH(int, key);
        QFETCH(int, selectedRow);
        QFETCH(QStringList, left);
        Fixture f({jpeg(QStringLiteral("delete"), QSize(400, 300))});
        for (const char *content : {"one", "two", "three"})
            f.storeTemplate(text(QString::fromLatin1(content), QRectF(0, 0, 100, 30)));
        if (selectedRow >= 0)
            f.table()->selectRow(selectedRow);
        QCOMPARE(f.tab.tableViewRowIndex(), qint64(selectedRow));

        QTest::keyClick(f.table(), Qt::Key(key));

        QCOMPARE(f.templateTexts(), left);
        QCOMPARE(f.table()->model()->rowCount(), left.size());
        QCOMPARE(f.tab.tableViewRowIndex(), qint64(-1));
        QVERIFY(!f.tab.doesTabViewSelectItem());
    }

    void contextMenuDeletesAsTheDeleteKeyDoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("right click on the second row") << QStringLiteral("click") << QStringList{"one", "three"};
        QTest::newRow("Menu key on the selected first row") << QStringLiteral("menu") << QStringList{"two", "three"};
        QTest::newRow("Shift+F10 on the selected first row") << QStringLiteral("f10") << QStringList{"two", "three"};
    }
    // A template row's context menu, opened by the window's own mouse and key events.
    void contextMenuDeletesAsTheDeleteKeyDoes()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, left);
        Fixture f({jpeg(QStringLiteral("menu"), QSize(400, 300))});
        for (const char *content : {"one", "two", "three"})
            f.storeTemplate(text(QString::fromLatin1(content), QRectF(0, 0, 100, 30)));
        f.tab.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.tab));
        f.table()->setFocus();
        f.table()->selectRow(0);
        QWindow *window = f.tab.windowHandle();
        if (how == QLatin1String("click")) {
            const QRect second = f.table()->visualRect(f.table()->model()->index(1, 0));
            QTest::mouseClick(window, Qt::RightButton, {}, f.table()->viewport()->mapTo(&f.tab, second.center()));
        } else {
            QTest::keyClick(window, how == QLatin1String("menu") ? Qt::Key_Menu : Qt::Key_F10,
                            how == QLatin1String("menu") ? Qt::NoModifier : Qt::ShiftModifier);
        }
        auto *menu = f.table()->findChild<QMenu *>(QStringLiteral("m_textTemplateContextMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Delete Template"));
        menu->actions().first()->trigger();
        menu->close();

        QCOMPARE(f.templateTexts(), left);
        QCOMPARE(f.table()->model()->rowCount(), left.size());
        QCOMPARE(f.tab.tableViewRowIndex(), qint64(-1));
    }

    // The empty tagged table is white with the tip picture in its middle; rows replace it.
    void emptyTableShowsTheTip()
    {
        Fixture f({jpeg(QStringLiteral("tip"), QSize(400, 300))});
        QCOMPARE(f.table()->tag(), LMTableView::kTipTag);
        QWidget *viewport = f.table()->viewport();
        const QImage tip = LMTableView::tipImage();
        QVERIFY(!tip.isNull());
        QImage expected(viewport->size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.drawImage(QPointF(viewport->width() / 2.0 - tip.width() / 2.0,
                                      viewport->height() / 2.0 - tip.height() / 2.0), tip);
        }
        const QImage shown = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, expected);

        f.storeTemplate(text(QStringLiteral("Tessivo"), QRectF(0, 0, 100, 30)));
        QVERIFY(viewport->grab().toImage().convertToFormat(QImage::Format_RGB32) != expected);
    }

    // Each row is as tall as its text laid out at the column's width in its own fonts; an
    // empty text gives 1.0. The tool tip is the plain text.
    void rowHeightsAndToolTipsFollowTheText()
    {
        Fixture f({jpeg(QStringLiteral("rows"), QSize(400, 300))});
        f.storeTemplate(text(QString(), QRectF(0, 0, 100, 30)));
        f.storeTemplate(text(QStringLiteral("small"), QRectF(0, 0, 100, 30), 12));
        f.storeTemplate(text(QStringLiteral("large"), QRectF(0, 0, 100, 30), 60));
        LMTableView *table = f.table();
        QCOMPARE(f.tab.tableViewHeightOfRow(table, 0), 1.0);
        QCOMPARE(table->rowHeight(0), 1);
        const double small = f.tab.tableViewHeightOfRow(table, 1);
        const double large = f.tab.tableViewHeightOfRow(table, 2);
        QVERIFY2(small >= 12 && small < 30, qPrintable(QString::number(small)));
        QVERIFY2(large >= 60 && large < 100, qPrintable(QString::number(large)));
        QCOMPARE(table->rowHeight(2), qCeil(large));
        QCOMPARE(table->model()->index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("large"));
        const std::unique_ptr<QTextDocument> row = f.tab.stringAtRow(2);
        QTextCursor cursor(row.get());
        cursor.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(cursor.charFormat().background().color(), QColor::fromRgbF(1, 1, 1, 0));
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(200, 30, 30));
    }
};

LM_REGISTER_TEST(TestTextTemplates);
#include "tst_texttemplates.moc"
