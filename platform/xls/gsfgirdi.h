#pragma once

#include <gsf/gsf-input.h>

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
