#include "LMPresetMenu.h"

#include "LMDialogs.h"
#include "LMEditingContext.h"
#include "LMImageBrowserView.h"
#include "LMPhotoDocument.h"
#include "LMUserDefaults.h"
#include "LMWatermarkPreset.h"

#include <QFileInfo>
#include <QMenu>

namespace {

QString presetFilter()
{
    return QObject::tr("Watermark presets (*.%1)").arg(LMWatermarkPreset::kFileSuffix);
}

} // namespace

LMPresetMenu::LMPresetMenu(QMenu *menu, QAction *before, LMPhotoDocument &document, LMEditingContext &context,
                           LMImageBrowserView *strip, QWidget *window, std::function<bool()> canChange)
    : QObject(menu)
    , m_document(document)
    , m_context(context)
    , m_strip(strip)
    , m_window(window)
    , m_canChange(std::move(canChange))
{
    m_save = new QAction(tr("Save Watermarks as Preset…"), menu);
    m_save->setObjectName(QStringLiteral("m_savePresetMenuItem"));
    m_save->setToolTip(tr("Keep the shown photo's watermarks in a preset file"));
    m_apply = new QAction(tr("Apply Preset…"), menu);
    m_apply->setObjectName(QStringLiteral("m_applyPresetMenuItem"));
    m_apply->setToolTip(tr("Place a preset's watermarks on the selected photos, or on all photos"));
    m_recent = new QMenu(tr("Recent Presets"), menu);
    m_recent->setObjectName(QStringLiteral("m_recentPresetsMenu"));
    m_recent->setToolTip(tr("Apply a preset used lately"));
    menu->insertAction(before, m_save);
    menu->insertAction(before, m_apply);
    menu->insertMenu(before, m_recent);
    menu->insertSeparator(before);
    connect(m_save, &QAction::triggered, this, &LMPresetMenu::saveShownAsPreset);
    connect(m_apply, &QAction::triggered, this, &LMPresetMenu::chooseAndApplyPreset);
    connect(menu, &QMenu::aboutToShow, this, [this] {
        updateEnabled();
        rebuildRecent();
    });
    updateEnabled();
    rebuildRecent();
}

void LMPresetMenu::updateEnabled()
{
    const auto shown = m_context.shownPhoto();
    const bool canChange = m_canChange();
    m_save->setEnabled(shown && !shown->arrWaterObj().isEmpty());
    m_apply->setEnabled(canChange && !m_document.isEmpty());
    m_recent->setEnabled(canChange && !m_document.isEmpty() && !recentPresets().isEmpty());
}

void LMPresetMenu::saveShownAsPreset()
{
    LMDialogs::instance().beginSaveDocument(m_window, tr("Save Watermarks as Preset"), presetFilter(),
                                            QString(LMWatermarkPreset::kFileSuffix),
                                            [this](int result, const QString &path) {
                                                if (result == LMDialogs::PanelOK && !path.isEmpty())
                                                    savePresetFile(path);
                                            });
}

bool LMPresetMenu::savePresetFile(const QString &path)
{
    const auto shown = m_context.shownPhoto();
    if (!shown)
        return false;
    QString error;
    const std::optional<LMWatermarkPreset> preset = LMWatermarkPreset::fromPhoto(*shown, &error);
    if (!preset || !preset->write(path, &error)) {
        showProblem(tr("The preset could not be saved."), error);
        return false;
    }
    remember(path);
    return true;
}

void LMPresetMenu::chooseAndApplyPreset()
{
    LMDialogs::instance().beginOpenDocument(m_window, tr("Apply Preset"), presetFilter(),
                                            [this](int result, const QString &path) {
                                                if (result == LMDialogs::PanelOK && !path.isEmpty())
                                                    applyPresetFile(path);
                                            });
}

bool LMPresetMenu::applyPresetFile(const QString &path)
{
    if (!m_canChange())
        return false;
    QString error;
    const std::optional<LMWatermarkPreset> preset = LMWatermarkPreset::read(path, &error);
    if (!preset) {
        showProblem(tr("The preset \"%1\" cannot be applied.").arg(QFileInfo(path).fileName()), error);
        return false;
    }
    LMImageItemList targets;
    for (qint64 index : m_strip->selectionIndexes()) {
        if (const auto photo = m_document.photo(index))
            targets.append(photo);
    }
    if (targets.isEmpty())
        targets = m_document.photos();
    remember(path);
    return preset->applyTo(m_document, targets);
}

QStringList LMPresetMenu::recentPresets() const
{
    return LMUserDefaults::standardUserDefaults()
        .stringForKey(QLatin1String(kLMRecentPresetsKey))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void LMPresetMenu::remember(const QString &path)
{
    QStringList recent = recentPresets();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    LMUserDefaults::standardUserDefaults().setString(QLatin1String(kLMRecentPresetsKey),
                                                     recent.mid(0, kMaxRecent).join(QLatin1Char('\n')));
    rebuildRecent();
}

void LMPresetMenu::rebuildRecent()
{
    m_recent->clear();
    for (const QString &path : recentPresets()) {
        QAction *item = m_recent->addAction(QFileInfo(path).completeBaseName());
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [this, path] { applyPresetFile(path); });
    }
    m_recent->setEnabled(!m_recent->isEmpty() && m_canChange() && !m_document.isEmpty());
}

void LMPresetMenu::showProblem(const QString &lead, const QString &reason)
{
    LMDialogs::instance().showNote(tr("Note"), lead + QLatin1Char('\n') + reason);
}
