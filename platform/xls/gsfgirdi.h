#pragma once

#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

#include <QByteArray>
#include <QString>

#include <memory>

// libgsf objects owned like any other: released with g_object_unref.
struct GsfUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, GsfUnref>;

// The file at `path` opened for reading through libgsf (initialised once); null, with a Turkish
// *error, when it cannot be opened.
GsfPtr<GsfInput> gsfDosyaAc(const QString &path, QString *error);

// The container (OLE compound file, zip archive) that `open` finds in `file`; null when the file
// is not one. libgsf's own error text is dropped: callers say what they expected.
GsfPtr<GsfInfile> gsfKabAc(GsfInput *file, GsfInfile *(*open)(GsfInput *, GError **));

enum class GsfOkuma { Tamam, CokBuyuk, Bozuk };

// The whole of `in` into *bytes, refused when it is larger than `maxBytes`.
GsfOkuma gsfOku(GsfInput *in, gsf_off_t maxBytes, QByteArray *bytes);
