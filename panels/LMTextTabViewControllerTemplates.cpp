#include "LMTextTabViewController.h"

#include "LMEditingContext.h"
#include "ui_LMTextTabViewController.h"

#include "LMPhotoDocument.h"
#include "LMRowContextMenu.h"
#include "LMTemplateApplication.h"
#include "LMTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>

// The text templates: storing, applying and deleting them, and the table that shows them.

void LMTextTabViewController::setUpTemplateTable()
{
    LMTableView *table = m_ui->m_waterTextTableView;
    table->setTarget(this);
    table->setAction("tableViewRowDeleted");
    new LMRowContextMenu(table, QStringLiteral("m_textTemplateContextMenu"), [this](QMenu &menu) {
        QAction *remove = menu.addAction(tr("Delete Template"), this, &LMTextTabViewController::tableViewRowDeleted);
        remove->setToolTip(tr("Delete the selected text template, as the Delete key does"));
    });
    table->setDataSource(this);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Qt::white);
    table->setPalette(palette);
    connect(&m_templates, &LMTextTemplateStore::changed, table, &LMTableView::reloadData);
    connect(m_ui->m_btnSaveToTextTemplate, &QPushButton::clicked, this, &LMTextTabViewController::addToTextWaterTemplate);
    connect(m_ui->m_btnApplyTextTemplate, &QPushButton::clicked, this, &LMTextTabViewController::applyTextWaterTemplate);
}

std::shared_ptr<LMTextWatermarkItem> LMTextTabViewController::editedTextWatermark(qint64 *index) const
{
    if (!m_context)
        return nullptr;
    const std::shared_ptr<LMImageItemDataItem> photo = m_context->shownPhoto();
    const qint64 editing = m_context->pickedWatermarkIndex();
    if (!photo || editing < 0 || editing >= photo->arrWaterObj().size())
        return nullptr;
    if (index)
        *index = editing;
    return std::dynamic_pointer_cast<LMTextWatermarkItem>(photo->arrWaterObj().at(editing));
}

void LMTextTabViewController::addToTextWaterTemplate()
{
    const std::shared_ptr<LMTextWatermarkItem> edited = editedTextWatermark();
    const std::shared_ptr<LMImageItemDataItem> photo = m_context ? m_context->shownPhoto() : nullptr;
    if (edited && photo)
        m_templates.addTemplate(*edited, photo->pathFile());
}

void LMTextTabViewController::applyTextWaterTemplate()
{
    if (!m_context || m_TableViewRowIndex < 0 || m_TableViewRowIndex >= m_templates.count())
        return;
    const std::shared_ptr<LMImageItemDataItem> photo = m_context->shownPhoto();
    LMPhotoDocument *document = &m_context->document();
    if (!photo)
        return;
    qint64 edited = -1;
    editedTextWatermark(&edited);
    LMTemplateApplication::Hooks hooks;
    // Each pick goes first, so that the change's panel refresh loads the right watermark.
    hooks.pick = [this](qint64 index) { m_context->setPickedWatermarkIndex(index); };
    hooks.beforeInsert = [this] {
        if (m_context->isTextEditing())
            m_context->requestStopTextEditing();
    };
    LMTemplateApplication::applyTextTemplate(*document, photo, m_templates.templates().at(m_TableViewRowIndex), edited,
                                             hooks);
}

void LMTextTabViewController::tableViewRowDeleted()
{
    m_templates.removeTemplate(m_TableViewRowIndex);
}

std::unique_ptr<QTextDocument> LMTextTabViewController::stringAtRow(qint64 row) const
{
    if (row < 0 || row >= m_templates.templates().size() || !m_templates.templates().at(row).item)
        return nullptr;
    std::unique_ptr<QTextDocument> text(m_templates.templates().at(row).item->textStorage()->clone());
    QTextCursor all(text.get());
    all.select(QTextCursor::Document);
    QTextCharFormat clear;
    clear.setBackground(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.0f));
    all.mergeCharFormat(clear);
    return text;
}

qint64 LMTextTabViewController::numberOfRowsInTableView(LMTableView *table)
{
    Q_UNUSED(table);
    return m_templates.templates().size();
}

std::unique_ptr<QTextDocument> LMTextTabViewController::tableViewObjectValue(LMTableView *table, const QString &column,
                                                                            qint64 row)
{
    Q_UNUSED(table);
    return column == LMTableView::kTextValueColumn ? stringAtRow(row) : nullptr;
}

double LMTextTabViewController::tableViewHeightOfRow(LMTableView *table, qint64 row)
{
    const std::unique_ptr<QTextDocument> text = stringAtRow(row);
    double height = 0.0;
    if (text && !text->isEmpty()) {
        text->documentLayout()->setPaintDevice(LMTextLayout::photoUnitDevice());
        text->setDocumentMargin(0.0);
        text->setTextWidth(table->widthOfColumn(QString(LMTableView::kTextValueColumn)));
        height = text->size().height();
    }
    return height > double(0.000001f) ? height : 1.0;
}

QString LMTextTabViewController::tableViewToolTip(LMTableView *table, const QString &column, qint64 row)
{
    Q_UNUSED(table);
    if (column != LMTableView::kTextValueColumn || row < 0 || row >= m_templates.templates().size()
        || !m_templates.templates().at(row).item)
        return {};
    return m_templates.templates().at(row).item->textStorage()->toPlainText();
}

void LMTextTabViewController::tableViewSelectionDidChange(LMTableView *table)
{
    m_TableViewRowIndex = table->selectedRow();
    emit templateSelectionChanged();
}
