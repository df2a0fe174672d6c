#include "LMRunPhaseText.h"

using Phase = LMPhotoRunEvent::Phase;
using Activity = LMPhotoRunEvent::Activity;
using State = LMPhotoRunEvent::State;

QString LMRunPhaseText::text(const LMPhotoRunEvent &event)
{
    const bool saving = event.activity == Activity::Saving;
    switch (event.phase) {
    case Phase::Init:
        return saving ? tr("Ready to save photos...") : tr("Ready to start uploading photos...");
    case Phase::Begin:
    case Phase::Process:
        return stateText(event);
    case Phase::End:
        return saving ? QString() : summaryText(event);
    case Phase::Progress:
        return {};
    }
    return {};
}

QString LMRunPhaseText::stateText(const LMPhotoRunEvent &event)
{
    const bool saving = event.activity == Activity::Saving;
    QString state;
    if (event.phase == Phase::Begin)
        state = saving ? tr(" being saved,") : tr(" is being uploaded,");
    else if (event.state == State::Succeeded)
        state = saving ? tr(" successfully saved,") : tr(" is successfully uploaded,");
    else
        state = saving ? tr(" could not be saved,") : tr(" failed to be uploaded,");
    return inTotal(state, event.photoCount);
}

QString LMRunPhaseText::summaryText(const LMPhotoRunEvent &event)
{
    const QString lead = event.succeeded > 1 ? tr("%1 photos have been uploaded,") : tr("%1 photo have been uploaded,");
    return inTotal(lead.arg(event.succeeded), event.photoCount);
}

QString LMRunPhaseText::inTotal(const QString &state, qint64 n)
{
    return state + QString::number(n) + QLatin1Char(' ') + tr("in total.");
}
