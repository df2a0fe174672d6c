#pragma once

#include "LMFontChangeTarget.h"
#include "LMImageItemDataItem.h"
#include "LMTableView.h"
#include "LMTextTabViewControllerDelegate.h"
#include "LMTextTemplateStore.h"

#include <QFont>
#include <QLoggingCategory>
#include <QWidget>
#include <memory>

class QGraphicsTextItem;
class QPushButton;
class QTextDocument;
class LMEditingContext;
class LMPhotoDocument;
class LMTextWatermarkItem;
namespace Ui { class LMTextTabViewController; }

// The font handlers' debug lines; off unless enabled ("lumora.panels.textfont.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcLMTextTabFonts)

// The placeholder that primes and probes the font panel: a face always present here, at
// the single-precision value of 0.1. It is never given to a watermark.
inline constexpr char kLMDefaultFontName[] = "DejaVu Sans Bold";
inline constexpr float kLMDefaultFontSize = 0.1f;

// The text tab: the font button for the picked text watermark and the text templates.
// It is the font manager's default target: font panel changes that no focused widget
// takes come here.
class LMTextTabViewController : public QWidget, public LMTableViewDataSource, public LMFontChangeTarget
{
    Q_OBJECT
    Q_INTERFACES(LMFontChangeTarget)

public:
    // The tab shows and edits the store's templates; the store outlives it.
    explicit LMTextTabViewController(LMTextTemplateStore &templates, QWidget *parent = nullptr);
    ~LMTextTabViewController() override;

    void setDelegate(LMTextTabViewControllerDelegate *delegate) { m_idDelegate = delegate; }
    LMTextTabViewControllerDelegate *delegate() const { return m_idDelegate; }
    // The document, the shown photo, the pick and the typing the tab works on.
    void setEditingContext(LMEditingContext *context) { m_context = context; }

    void setBtnSaveToTextTemplateEnabled(bool enabled);
    void setBtnTextFontEnabled(bool enabled);
    void setWaterTextTableViewEnabled(bool enabled);
    void setBtnApplyTextTemplateEnabled(bool enabled);
    // Whether a template row is selected.
    bool doesTabViewSelectItem() const { return m_TableViewRowIndex >= 0; }

    // The template list, stored by the controller at termination.
    const LMTextWaterTemplateList &waterTxtDataArray() const { return m_templates.templates(); }
    LMTextTemplateStore &templateStore() const { return m_templates; }

    QPushButton *btnSaveToTextTemplate() const;
    QPushButton *btnApplyTextTemplate() const;
    QPushButton *btnTextFont() const;
    LMTableView *waterTextTableView() const;

    // Text templates (LMTextTabViewControllerTemplates.cpp) ---------------------------------
    // Stores a clone of the watermark being edited with the shown photo's nominal size.
    Q_INVOKABLE void addToTextWaterTemplate();
    // Puts a clone of the selected template on the shown photo, placed by the text rule, on
    // top and picked, as one undo step.
    Q_INVOKABLE void applyTextWaterTemplate();
    // Deletes the selected template; sent by the table's Delete key.
    Q_INVOKABLE void tableViewRowDeleted();
    qint64 tableViewRowIndex() const { return m_TableViewRowIndex; }
    // A copy of the row's text, on a clear background.
    std::unique_ptr<QTextDocument> stringAtRow(qint64 row) const;

    // LMTableViewDataSource
    qint64 numberOfRowsInTableView(LMTableView *table) override;
    std::unique_ptr<QTextDocument> tableViewObjectValue(LMTableView *table, const QString &column, qint64 row) override;
    double tableViewHeightOfRow(LMTableView *table, qint64 row) override;
    QString tableViewToolTip(LMTableView *table, const QString &column, qint64 row) override;
    void tableViewSelectionDidChange(LMTableView *table) override;

signals:
    // A template was selected or the selection emptied; the controller sets the enabled states.
    void templateSelectionChanged();

private:
    void setUpTemplateTable();
    // The text watermark being edited on the shown photo, or nullptr.
    std::shared_ptr<LMTextWatermarkItem> editedTextWatermark(qint64 *index = nullptr) const;
    // -------------------------------------------------------------------------------------

public:
    // Fonts and attributes (LMTextTabViewControllerFonts.cpp) ----------------------------
    // The font button: primes the font panel with the edited text's font, or with the
    // several-fonts state, and shows it.
    void setTextWaterFont();
    // Primes the font panel as the font button does, without showing it; false without an
    // edited text.
    bool showEditedFont();
    // From the font panel. The in-place editor, when open, gets the change on its selected
    // characters; otherwise the edited text watermark is restyled as one undo step.
    void changeFont(LMFontManager &manager) override;
    void changeAttributes(LMFontManager &manager) override;
    // The colour of the editor's selection while it is open (its first run, else the
    // caret's), else of the edited text's first character; none without an edited text.
    std::optional<QColor> textColor() const override;
    // kLMDefaultFontName at kLMDefaultFontSize.
    static QFont placeholderFont();
    // A font's family and face as one name, as kLMDefaultFontName is written.
    static QString fontName(const QFont &font);
    // Whether every character carries the same attributes (false for an empty text).
    static bool isOneRun(const QTextDocument &text);

private:
    // The text watermark being edited with its photo and index, or none.
    struct EditedText {
        std::shared_ptr<LMImageItemDataItem> photo;
        std::shared_ptr<LMTextWatermarkItem> item;
        qint64 index = -1;
    };
    EditedText editedText() const;
    // The in-place editor's text while it is open.
    QGraphicsTextItem *textEditor() const;
    void changeFontInEditor(LMFontManager &manager, QGraphicsTextItem &editor);
    void changeAttributesInEditor(LMFontManager &manager, QGraphicsTextItem &editor);
    // Pushes the restyled text with its height refitted, as one undo step.
    void pushRestyledText(const EditedText &edited, QTextDocument &restyled, const QString &name);
    // -------------------------------------------------------------------------------------

private:
    std::unique_ptr<Ui::LMTextTabViewController> m_ui;
    qint64 m_TableViewRowIndex = -1;
    LMTextTemplateStore &m_templates;
    LMTextTabViewControllerDelegate *m_idDelegate = nullptr;
    LMEditingContext *m_context = nullptr;
};
