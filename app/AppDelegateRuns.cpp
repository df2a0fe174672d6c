#include "AppDelegate.h"

#include "ui_MainWindow.h"

#include "LMRunFlow.h"

// The runs' slots: the batch save and the share, carried out by LMRunFlow.

void AppDelegate::saveFile()
{
    saveFromClickSaveBtn(true);
}

void AppDelegate::saveFromClickSaveBtn(bool normalMode)
{
    m_runFlow->saveFromClickSaveBtn(normalMode);
}

void AppDelegate::saveDataDidEnd(bool normalMode)
{
    m_runFlow->saveDataDidEnd(normalMode);
}

void AppDelegate::uploadMessage(const LMPhotoRunEvent &event)
{
    m_runFlow->uploadMessage(event);
}

void AppDelegate::cancelProgress()
{
    m_runFlow->cancelProgress();
}

void AppDelegate::closeWindow()
{
    m_lumoraWnd->close();
}

void AppDelegate::sharePhotos()
{
    m_runFlow->sharePhotos(m_ui->m_btnShareFiles);
}

void AppDelegate::sharePhotoToSocialNetwork(QAction *item)
{
    m_runFlow->sharePhotoToSocialNetwork(item);
}
