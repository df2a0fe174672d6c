#include "TSShareMultipartBody.h"

#include "TSSharePkce.h"

TSShareMultipartBody::TSShareMultipartBody()
    : m_boundary("LumoraBoundary" + TSSharePkce::randomToken(18))
{
}

void TSShareMultipartBody::addField(const QByteArray &name, const QByteArray &value)
{
    m_parts += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

void TSShareMultipartBody::addFile(const QByteArray &name, const QByteArray &fileName, const QByteArray &type,
                                   const QByteArray &data)
{
    m_parts += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName
        + "\"\r\nContent-Type: " + type + "\r\n\r\n" + data + "\r\n";
}

QByteArray TSShareMultipartBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray TSShareMultipartBody::body() const
{
    return m_parts + "--" + m_boundary + "--\r\n";
}
