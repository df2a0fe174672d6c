#include "LMFontChangeTarget.h"
#include "LMFontManager.h"
#include "LMFontPanel.h"
#include "LMFontSizeRows.h"
#include "LMTestRegistry.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

Q_DECLARE_METATYPE(LMFontConversion)

namespace {

QFont fontOf(const QString &family, double size)
{
    QFont font(family);
    font.setPointSizeF(size);
    return font;
}

QTextCharFormat runOf(const QString &family, double size)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(size);
    return format;
}

// The properties whose values differ between the two formats.
QList<int> changedProperties(const QTextFormat &before, const QTextFormat &after)
{
    QList<int> changed;
    const QMap<int, QVariant> a = before.properties();
    const QMap<int, QVariant> b = after.properties();
    QList<int> keys = a.keys() + b.keys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int key : keys) {
        if (a.value(key) != b.value(key))
            changed.append(key);
    }
    return changed;
}

// The panel with the last conversion it reported.
struct PanelFixture {
    LMFontPanel panel;
    std::optional<LMFontConversion> last;
    int reported = 0;

    PanelFixture()
    {
        QObject::connect(&panel, &LMFontPanel::conversionChosen, &panel, [this](const LMFontConversion &c) {
            last = c;
            ++reported;
        });
        panel.show();
    }
    void typeSize(const QString &text)
    {
        panel.sizeEdit()->setFocus();
        panel.sizeEdit()->selectAll();
        QTest::keyClicks(panel.sizeEdit(), text);
        QTest::keyClick(panel.sizeEdit(), Qt::Key_Return);
    }
    static void clickItem(QListWidget *list, const QString &text)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
};

// Stands in for the in-place editor or the text tab: converts its own font.
class RecordingTarget : public QLineEdit, public LMFontChangeTarget
{
    Q_OBJECT
    Q_INTERFACES(LMFontChangeTarget)

public:
    using QLineEdit::QLineEdit;
    void changeFont(LMFontManager &manager) override
    {
        ++fontChanges;
        converted = manager.convertFont(converted);
    }
    void changeAttributes(LMFontManager &manager) override
    {
        ++attributeChanges;
        format = manager.convertAttributes(format);
    }
    int fontChanges = 0;
    int attributeChanges = 0;
    QFont converted = fontOf(QStringLiteral("DejaVu Sans"), 48);
    QTextCharFormat format;
};

} // namespace

class TestFontPanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        LMFontManager &manager = LMFontManager::sharedFontManager();
        delete manager.fontPanel();
        manager.setDefaultTarget(nullptr);
    }

    void conversionsChangeOnlyTheirAspect_data()
    {
        QTest::addColumn<LMFontConversion>("conversion");
        QTest::addColumn<QList<int>>("changed");
        QTest::newRow("family") << LMFontConversion::family(QStringLiteral("DejaVu Serif"))
                                << QList<int>{QTextFormat::FontFamilies};
        QTest::newRow("typeface, with its family")
            << LMFontConversion::typeface(QStringLiteral("DejaVu Serif"), QStringLiteral("Book"))
            << QList<int>{QTextFormat::FontFamilies, QTextFormat::FontStyleName, QTextFormat::FontWeight,
                          QTextFormat::FontItalic};
        QTest::newRow("size") << LMFontConversion::size(60) << QList<int>{QTextFormat::FontPointSize};
        QTest::newRow("text colour") << LMFontConversion::textColor(QColor(0, 0, 255, 128))
                                     << QList<int>{QTextFormat::ForegroundBrush};
        QTest::newRow("underline") << LMFontConversion::underline(true)
                                   << QList<int>{QTextFormat::TextUnderlineStyle};
        QTest::newRow("strike-through") << LMFontConversion::strikeOut(true)
                                        << QList<int>{QTextFormat::FontStrikeOut};
    }
    void conversionsChangeOnlyTheirAspect()
    {
        QFETCH(LMFontConversion, conversion);
        QFETCH(QList<int>, changed);
        QTextCharFormat format = runOf(QStringLiteral("DejaVu Sans"), 48);
        format.setFontWeight(QFont::Bold);
        format.setFontItalic(true);
        format.setForeground(Qt::red);
        format.setFontUnderline(false);
        format.setFontStrikeOut(false);
        QCOMPARE(changedProperties(format, conversion.convertAttributes(format)), changed);

        QFont font = fontOf(QStringLiteral("DejaVu Sans"), 48);
        font.setBold(true);
        font.setItalic(true);
        const QFont converted = conversion.convertFont(font);
        const auto aspect = conversion.aspect();
        using A = LMFontConversion::Aspect;
        const bool face = aspect == A::Family || aspect == A::Typeface;
        QCOMPARE(converted.family() != font.family(), face);
        QCOMPARE(converted.pointSizeF() != font.pointSizeF(), aspect == A::Size);
        QCOMPARE(converted.weight() != font.weight() || converted.italic() != font.italic(), aspect == A::Typeface);
        QCOMPARE(converted.underline(), aspect == A::Underline);
        QCOMPARE(converted.strikeOut(), aspect == A::StrikeOut);
    }

    void oneRunSizeThenFamily()
    {
        PanelFixture f;
        const QFont run = fontOf(QStringLiteral("DejaVu Sans"), 48);
        f.panel.showFont(run, false);
        QCOMPARE(f.panel.familyList()->currentItem()->text(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(f.panel.sizeEdit()->text(), QStringLiteral("48"));
        QCOMPARE(f.reported, 0);

        f.typeSize(QStringLiteral("60"));
        QVERIFY(f.last);
        const QFont sized = f.last->convertFont(run);
        QCOMPARE(sized.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(sized.pointSizeF(), 60.0);

        PanelFixture::clickItem(f.panel.familyList(), QStringLiteral("DejaVu Serif"));
        const QFont renamed = f.last->convertFont(sized);
        QCOMPARE(renamed.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(renamed.pointSizeF(), 60.0);
        QCOMPARE(f.reported, 2);
    }

    void typefaceComesFromTheFamilyShown()
    {
        PanelFixture f;
        const QFont run = fontOf(QStringLiteral("DejaVu Sans"), 48);
        f.panel.showFont(run, false);
        QCOMPARE(f.panel.typefaceList()->currentItem()->text(), QStringLiteral("Book"));
        PanelFixture::clickItem(f.panel.typefaceList(), QStringLiteral("Bold"));
        QVERIFY(f.last);
        const QFont bold = f.last->convertFont(run);
        QCOMPARE(bold.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(bold.weight(), QFont::Bold);
        QCOMPARE(bold.pointSizeF(), 48.0);
    }

    void typefacesListedRegularFirstThenByWeight_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("faces");
        QTest::newRow("sans") << QStringLiteral("DejaVu Sans")
                              << QStringList{"Book", "ExtraLight", "Oblique", "Bold", "Bold Oblique", "Condensed",
                                             "Condensed Oblique", "Condensed Bold", "Condensed Bold Oblique"};
        QTest::newRow("serif") << QStringLiteral("DejaVu Serif")
                               << QStringList{"Book", "Italic", "Bold", "Bold Italic", "Condensed", "Condensed Italic",
                                              "Condensed Bold", "Condensed Bold Italic"};
    }

    void typefacesListedRegularFirstThenByWeight()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, faces);
        PanelFixture f;
        f.panel.showFont(fontOf(family, 48), false);
        QStringList shown;
        for (int row = 0; row < f.panel.typefaceList()->count(); ++row)
            shown << f.panel.typefaceList()->item(row)->text();
        QCOMPARE(shown, faces);
    }

    void severalRunsSizeOrFamily()
    {
        PanelFixture f;
        const QList<QTextCharFormat> runs = {runOf(QStringLiteral("DejaVu Sans"), 48),
                                             runOf(QStringLiteral("DejaVu Serif"), 24)};
        f.panel.showFont(fontOf(QStringLiteral("DejaVu Sans"), 0.1), true);
        QCOMPARE(f.panel.stateLabel()->text(), QStringLiteral("Several fonts"));
        QVERIFY(!f.panel.familyList()->currentItem());
        QVERIFY(f.panel.sizeEdit()->text().isEmpty());

        f.typeSize(QStringLiteral("30"));
        QVERIFY(f.last);
        for (const QTextCharFormat &run : runs) {
            const QTextCharFormat sized = f.last->convertAttributes(run);
            QCOMPARE(sized.fontPointSize(), 30.0);
            QCOMPARE(sized.fontFamilies(), run.fontFamilies());
        }

        PanelFixture::clickItem(f.panel.familyList(), QStringLiteral("DejaVu Sans Mono"));
        for (const QTextCharFormat &run : runs) {
            const QTextCharFormat renamed = f.last->convertAttributes(run);
            QCOMPARE(renamed.fontFamilies(), QVariant(QStringList{QStringLiteral("DejaVu Sans Mono")}));
            QCOMPARE(renamed.fontPointSize(), run.fontPointSize());
        }
    }

    void attributesFromTheirControls()
    {
        PanelFixture f;
        f.panel.showFont(fontOf(QStringLiteral("DejaVu Sans"), 48), false);
        f.panel.underlineBox()->setFocus();
        QTest::keyClick(f.panel.underlineBox(), Qt::Key_Space);
        QVERIFY(f.last);
        QVERIFY(f.last->convertAttributes(QTextCharFormat()).fontUnderline());
        QTest::mouseClick(f.panel.strikeOutBox(), Qt::LeftButton);
        QVERIFY(f.last->convertAttributes(QTextCharFormat()).fontStrikeOut());

        QTest::mouseClick(f.panel.colorButton(), Qt::LeftButton);
        QColorDialog *dialog = f.panel.colorDialog();
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        QVERIFY(dialog->testOption(QColorDialog::ShowAlphaChannel));
        const QColor translucentGreen(0, 160, 0, 90);
        dialog->setCurrentColor(translucentGreen);
        QCOMPARE(f.last->convertAttributes(QTextCharFormat()).foreground().color(), translucentGreen);
        // Priming the panel again reports nothing.
        const int reported = f.reported;
        f.panel.showFont(fontOf(QStringLiteral("DejaVu Serif"), 12), false);
        f.panel.showFont(fontOf(QStringLiteral("DejaVu Serif"), 12), true);
        QCOMPARE(f.reported, reported);
    }

    void sizeEntryClampsToTheLimit_data() { addFontSizesAroundTheLimit(); }
    void sizeEntryClampsToTheLimit()
    {
        QFETCH(double, size);
        QFETCH(double, expected);
        PanelFixture f;
        f.panel.showFont(fontOf(QStringLiteral("DejaVu Sans"), 48), false);
        f.typeSize(QLocale().toString(size, 'f', 2));
        QVERIFY(f.last);
        QCOMPARE(f.last->convertFont(QFont()).pointSizeF(), expected);
        QCOMPARE(QLocale().toDouble(f.panel.sizeEdit()->text()), expected);
    }

    void sizeShownWholeOrToOneDecimal_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 40.0 << QStringLiteral("40");
        QTest::newRow("scaled") << 13.21101 << QStringLiteral("13.2");
        QTest::newRow("rounds up to whole") << 12.96 << QStringLiteral("13");
        QTest::newRow("single-precision tenth") << double(0.1f) << QStringLiteral("0.1");
        QTest::newRow("half a tenth") << 24.25 << QStringLiteral("24.3");
        QTest::newRow("near the limit") << 15999.97 << QStringLiteral("16000");
    }
    // The stored size keeps its precision: the shown value typed back leaves it, another
    // value replaces it.
    void sizeShownWholeOrToOneDecimal()
    {
        QFETCH(double, size);
        QFETCH(QString, shown);
        PanelFixture f;
        f.panel.showFont(fontOf(QStringLiteral("DejaVu Sans"), size), false);
        QCOMPARE(f.panel.sizeEdit()->text(), shown);
        QVERIFY2(f.panel.stateLabel()->text().endsWith(QLatin1Char(' ') + shown), qPrintable(f.panel.stateLabel()->text()));
        f.typeSize(shown);
        QVERIFY(!f.last || f.last->convertFont(QFont()).pointSizeF() == size);
        QCOMPARE(f.panel.sizeEdit()->text(), shown);
        f.typeSize(QStringLiteral("17.5"));
        QVERIFY(f.last);
        QCOMPARE(f.last->convertFont(QFont()).pointSizeF(), 17.5);
        QCOMPARE(f.panel.sizeEdit()->text(), QStringLiteral("17.5"));
    }

    void sizeEntryRefusesWhatIsNoSize()
    {
        PanelFixture f;
        f.panel.showFont(fontOf(QStringLiteral("DejaVu Sans"), 48), false);
        f.typeSize(QStringLiteral("0"));
        QCOMPARE(f.reported, 0);
        QCOMPARE(f.panel.sizeEdit()->text(), QStringLiteral("48"));
        // Leaving the field without typing applies nothing either.
        f.panel.sizeEdit()->setFocus();
        f.panel.familyList()->setFocus();
        QCOMPARE(f.reported, 0);
    }

    void everyControlIsNamedAndReachable()
    {
        LMFontPanel panel;
        QVERIFY(panel.isWindow());
        QVERIFY(panel.windowFlags() & Qt::Tool);
        QVERIFY(!panel.isModal());
        const QList<QWidget *> controls = {panel.familyList(), panel.typefaceList(), panel.sizeEdit(),
                                           panel.sizeList(), panel.colorButton(), panel.underlineBox(),
                                           panel.strikeOutBox()};
        for (QWidget *control : controls) {
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->accessibleName()));
            QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->accessibleName()));
        }
    }

    // The in-place editor gets the changes while it has the focus of its window, also
    // while the panel itself is active; else the default target does.
    void changesGoToTheFocusedEditorElseTheDefaultTarget()
    {
        LMFontManager &manager = LMFontManager::sharedFontManager();
        QWidget window;
        auto *editor = new RecordingTarget(&window);
        auto *other = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        RecordingTarget tab;
        manager.setDefaultTarget(&tab);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        QCOMPARE(manager.currentTarget(), editor);

        manager.setSelectedFont(fontOf(QStringLiteral("DejaVu Sans"), 48), false);
        manager.orderFrontFontPanel();
        LMFontPanel *panel = manager.fontPanel();
        QVERIFY(panel && panel->isVisible());
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        PanelFixture::clickItem(panel->familyList(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(editor->fontChanges, 1);
        QCOMPARE(editor->converted.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(editor->converted.pointSizeF(), 48.0);
        QCOMPARE(manager.selectedFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(tab.fontChanges, 0);

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        manager.recordConversion(LMFontConversion::underline(true));
        QCOMPARE(tab.attributeChanges, 1);
        QVERIFY(tab.format.fontUnderline());
        QCOMPARE(editor->attributeChanges, 0);
        QCOMPARE(manager.convertAttributes(QTextCharFormat()).fontUnderline(), true);
    }

    void primingAnOpenPanel()
    {
        LMFontManager &manager = LMFontManager::sharedFontManager();
        QWidget window;
        window.show();
        manager.setSelectedFont(fontOf(QStringLiteral("DejaVu Sans"), 48), false);
        manager.orderFrontFontPanel();
        LMFontPanel *panel = manager.fontPanel();
        QVERIFY(panel);
        manager.setSelectedFont(fontOf(QStringLiteral("DejaVu Serif"), 24), true);
        QVERIFY(manager.isMultiple());
        QCOMPARE(panel->stateLabel()->text(), QStringLiteral("Several fonts"));
        manager.setSelectedFont(fontOf(QStringLiteral("DejaVu Serif"), 24), false);
        QCOMPARE(panel->familyList()->currentItem()->text(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(panel->sizeEdit()->text(), QStringLiteral("24"));
    }
};

LM_REGISTER_TEST(TestFontPanel);
#include "tst_fontpanel.moc"
