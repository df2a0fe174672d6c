#pragma once

#include <QByteArray>

// A multipart/form-data body, written out by hand so that the content type carries the
// boundary the body uses.
class TSShareMultipartBody
{
public:
    TSShareMultipartBody();

    void addField(const QByteArray &name, const QByteArray &value);
    void addFile(const QByteArray &name, const QByteArray &fileName, const QByteArray &type, const QByteArray &data);

    QByteArray contentType() const;
    QByteArray body() const;

private:
    QByteArray m_boundary;
    QByteArray m_parts;
};
