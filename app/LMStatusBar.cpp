#include "LMStatusBar.h"

#include "LMWorkspace.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

LMStatusBar::LMStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    m_photoCount = addField("m_statusPhotoCount", tr("Number of photos"), tr("Photos in the list"), false);
    m_selection = addField("m_statusSelection", tr("Selected photos"), tr("Photos selected in the strip"), false);
    m_photoName = addField("m_statusPhotoName", tr("Shown photo"), tr("The photo on the canvas"), true);
    m_photoSize = addField("m_statusPhotoSize", tr("Pixel size"), tr("The shown photo's size in pixels"), true);
    m_zoom = addField("m_statusZoom", tr("Zoom"), tr("The canvas's zoom (Ctrl+wheel, Ctrl++ and Ctrl+− change it)"), true);
    m_notice = addField("m_statusNotice", tr("Last notice"), tr("What the last action did"), false);
    m_openFolder = new QPushButton(tr("Open Folder"), this);
    m_openFolder->setObjectName(QStringLiteral("m_statusOpenFolder"));
    m_openFolder->setAccessibleName(tr("Open Folder"));
    m_openFolder->setToolTip(tr("Open the folder the photos were saved to"));
    m_openFolder->setFlat(true);
    addWidget(m_openFolder);
    connect(m_openFolder, &QPushButton::clicked, this,
            [this] { LMWorkspace::instance().openFile(m_noticeFolder); });
    showNotice(QString());
    showState(State());
}

void LMStatusBar::showNotice(const QString &text, const QString &folder)
{
    setField(m_notice, text);
    m_noticeFolder = text.isEmpty() ? QString() : folder;
    m_openFolder->setVisible(!m_noticeFolder.isEmpty());
}

QString LMStatusBar::notice() const
{
    return m_notice->text();
}

QLabel *LMStatusBar::addField(const char *name, const QString &accessibleName, const QString &toolTip, bool permanent)
{
    auto *field = new QLabel(this);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(accessibleName);
    field->setToolTip(toolTip);
    field->setTextFormat(Qt::PlainText);
    if (permanent)
        addPermanentWidget(field);
    else
        addWidget(field);
    return field;
}

void LMStatusBar::setField(QLabel *field, const QString &text)
{
    field->setText(text);
    field->setVisible(!text.isEmpty());
}

void LMStatusBar::showState(const State &state)
{
    setField(m_photoCount, photoCountText(state));
    setField(m_selection, selectionText(state));
    setField(m_photoName, state.shownName);
    setField(m_photoSize, sizeText(state));
    setField(m_zoom, zoomText(state));
}

QString LMStatusBar::photoCountText(const State &state)
{
    if (state.photoCount == 0)
        return tr("No photos");
    return state.photoCount == 1 ? tr("1 photo") : tr("%1 photos").arg(state.photoCount);
}

QString LMStatusBar::selectionText(const State &state)
{
    return state.selectedCount > 0 ? tr("%1 selected").arg(state.selectedCount) : QString();
}

QString LMStatusBar::sizeText(const State &state)
{
    if (state.shownName.isEmpty())
        return QString();
    if (!state.readable)
        return state.fileGone ? tr("its file is gone") : tr("cannot be read");
    return tr("%1 × %2 pixels").arg(state.pixelSize.width()).arg(state.pixelSize.height());
}

QString LMStatusBar::zoomText(const State &state)
{
    if (state.shownName.isEmpty() || !state.readable || !std::isfinite(state.zoom))
        return QString();
    return tr("%1%").arg(std::lround(state.zoom * 100.0));
}

QString LMStatusBar::unreadableText(qint64 added, qint64 unreadable)
{
    if (unreadable <= 0)
        return QString();
    if (added == 1)
        return tr("The file could not be read");
    return unreadable == 1 ? tr("1 of %1 files could not be read").arg(added)
                           : tr("%1 of %2 files could not be read").arg(unreadable).arg(added);
}
