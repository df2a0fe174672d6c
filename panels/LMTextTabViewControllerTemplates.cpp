#include "LMTextTabViewController.h"

#include "LMEditingContext.h"
#include "ui_LMTextTabViewController.h"

#include "LMImageIO.h"
#include "LMInsertWatermarkCommand.h"
#include "LMPhotoDocument.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMRowContextMenu.h"
#include "LMTextLayout.h"
#include "LMWatermarkScaling.h"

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
    m_ui->m_btnApplyTextTemplate->setEnabled(false);
    table->setEnabled(false);
    connect(m_ui->m_btnSaveToTextTemplate, &QPushButton::clicked, this, &LMTextTabViewController::addToTextWaterTemplate);
    connect(m_ui->m_btnApplyTextTemplate, &QPushButton::clicked, this, &LMTextTabViewController::applyTextWaterTemplate);
}

std::shared_ptr<LMTextWatermarkItem> LMTextTabViewController::textWatermarkItemClone(const LMTextWatermarkItem &source)
{
    auto clone = std::make_shared<LMTextWatermarkItem>();
    clone->setPhotoShadow(source.photoShadow());
    clone->setPhotoRotDegree(source.photoRotDegree());
    clone->setWaterInPhotoRect(source.waterInPhotoRect());
    clone->setTextStorage(*source.textStorage());
    return clone;
}

void LMTextTabViewController::processEachTextWaterArrDataInSameScale(LMTextWatermarkItem &newWater,
                                                                      const LMImageItemDataItem &eachPhoto,
                                                                      const LMTextWatermarkItem &referenceWater,
                                                                      const QSizeF &referencePhotoSize)
{
    const QRectF rect = referenceWater.waterInPhotoRect();
    const QSizeF target = eachPhoto.photoSize();
    // A template stored while its photo could not be read has no size to scale from.
    const std::optional<QRectF> scaled = LMWatermarkScaling::textRect(rect, referencePhotoSize, target);
    newWater.setWaterInPhotoRect(scaled ? *scaled : LMWatermarkScaling::pullBack(rect, target));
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
    if (!edited || !photo)
        return;
    LMTextWaterTemplate entry;
    entry.item = textWatermarkItemClone(*edited);
    const QSizeF nominal = LMImageIO::nominalSize(photo->pathFile());
    entry.photoSize = nominal.isValid() ? nominal : QSizeF(0.0, 0.0);
    m_waterTxtDataArray.append(entry);
    m_ui->m_waterTextTableView->reloadData();
}

void LMTextTabViewController::removeEmptyEditedText(LMPhotoDocument &document,
                                                    const std::shared_ptr<LMImageItemDataItem> &photo)
{
    qint64 index = -1;
    const std::shared_ptr<LMTextWatermarkItem> edited = editedTextWatermark(&index);
    if (!edited || !edited->textStorage()->isEmpty())
        return;
    // The pick goes first, so that the change's panel refresh does not load another watermark.
    m_context->setPickedWatermarkIndex(-1);
    document.undoStack()->push(new LMRemoveWatermarkCommand(document, photo, index));
}

void LMTextTabViewController::applyTextWaterTemplate()
{
    if (!m_idDelegate || !m_context || m_TableViewRowIndex < 0 || m_TableViewRowIndex >= m_waterTxtDataArray.size())
        return;
    const std::shared_ptr<LMImageItemDataItem> photo = m_context->shownPhoto();
    LMPhotoDocument *document = &m_context->document();
    if (!photo)
        return;
    const LMTextWaterTemplate &entry = m_waterTxtDataArray.at(m_TableViewRowIndex);
    QUndoStack *undo = document->undoStack();
    undo->beginMacro(tr("Apply Template"));
    removeEmptyEditedText(*document, photo);
    if (m_context->isTextEditing())
        m_context->requestStopTextEditing();
    const std::shared_ptr<LMTextWatermarkItem> copy = textWatermarkItemClone(*entry.item);
    processEachTextWaterArrDataInSameScale(*copy, *photo, *entry.item, entry.photoSize);
    const qint64 index = photo->arrWaterObj().size();
    // Picked before it goes in, so that the change loads its values into the panel.
    m_context->setPickedWatermarkIndex(index);
    undo->push(new LMInsertWatermarkCommand(*document, photo, index, copy));
    undo->endMacro();
    m_idDelegate->setNeedSaveToLMTextTabViewCtrl(true);
    m_idDelegate->refreshWaterParaToLMTextTabViewCtrl(index);
    m_idDelegate->setBtnApplyToAllStatusToLMTextTabViewCtrl();
}

void LMTextTabViewController::tableViewRowDeleted()
{
    if (m_TableViewRowIndex < 0 || m_TableViewRowIndex >= m_waterTxtDataArray.size())
        return;
    m_waterTxtDataArray.removeAt(m_TableViewRowIndex);
    m_ui->m_waterTextTableView->reloadData();
}

std::unique_ptr<QTextDocument> LMTextTabViewController::stringAtRow(qint64 row) const
{
    if (row < 0 || row >= m_waterTxtDataArray.size() || !m_waterTxtDataArray.at(row).item)
        return nullptr;
    std::unique_ptr<QTextDocument> text(m_waterTxtDataArray.at(row).item->textStorage()->clone());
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
    return m_waterTxtDataArray.size();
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
    if (column != LMTableView::kTextValueColumn || row < 0 || row >= m_waterTxtDataArray.size()
        || !m_waterTxtDataArray.at(row).item)
        return {};
    return m_waterTxtDataArray.at(row).item->textStorage()->toPlainText();
}

void LMTextTabViewController::tableViewSelectionDidChange(LMTableView *table)
{
    m_TableViewRowIndex = table->selectedRow();
    m_ui->m_btnApplyTextTemplate->setEnabled(m_TableViewRowIndex >= 0);
}
