/*
 * Defines two GObject classes derived from GMimeStream: a bounded reader over shared attachment
 * bytes and a writer that appends to a caller's string. Each type is registered on first use, its
 * class init fills GMime's table of function pointers, and the public functions create an
 * instance, attach its data and then set its bounds. GMime then calls back through that table with
 * a plain GMimeStream pointer, which the callbacks cast to their own struct. Positions and bounds
 * of the reader count from the start of the whole attachment, also in a substream.
 */
#include "emulation/exchange/gmime_streams.h"

#include <algorithm>

namespace mapiemu {

namespace {

// `parent` must stay the first member, since the casts between GMimeStream and this struct rely on
// both starting at the same address. GObject allocates the instance without running C++
// constructors, so the shared_ptr lives on the heap behind a plain pointer that bytesFinalize
// deletes.
struct BytesStream {
    GMimeStream parent;
    std::shared_ptr<const AttachmentBytes>* bytes;
};

// `parent` comes first for the same reason. The string is borrowed, so this type needs no
// finalizer.
struct StringSink {
    GMimeStream parent;
    std::string* text;
};

struct StreamClass {
    GMimeStreamClass parent;
};

// The parent class, remembered by bytesClassInit so that bytesFinalize can chain up to it.
GObjectClass* bytesParent = nullptr;

// GMime writes "no upper bound" as -1; the end is then the size of the data.
gint64 endOf(GMimeStream* stream, gint64 size) { return stream->bound_end == -1 ? size : stream->bound_end; }

// Reads at most up to the bound: with the end at 10 and the position at 8, a request for 4096
// bytes becomes one for 2. Returns 0 at the end and -1 on failure, where the position stays put.
ssize_t bytesRead(GMimeStream* stream, char* buffer, size_t length) {
    const AttachmentBytes& bytes = **reinterpret_cast<BytesStream*>(stream)->bytes;
    gint64 end = endOf(stream, static_cast<gint64>(bytes.size()));
    // Must come before the subtraction below, which would go negative past the end and turn into a
    // huge size_t.
    if (stream->position >= end) return 0;
    size_t wanted = static_cast<size_t>(std::min<gint64>(static_cast<gint64>(length), end - stream->position));
    size_t got = 0;
    if (!bytes.read(static_cast<std::uint64_t>(stream->position), buffer, wanted, got)) return -1;
    stream->position += static_cast<gint64>(got);
    return static_cast<ssize_t>(got);
}

gboolean bytesEos(GMimeStream* stream) {
    const AttachmentBytes& bytes = **reinterpret_cast<BytesStream*>(stream)->bytes;
    return stream->position >= endOf(stream, static_cast<gint64>(bytes.size()));
}

// GMIME_STREAM_SEEK_SET counts from the stream's lower bound, the result from the start of the
// attachment. With bounds 100 and 300, SET 20 goes to 120 and END -10 to 290. The end itself is a
// valid target; anything outside the bounds gives -1 and leaves the position alone.
gint64 bytesSeek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence) {
    const AttachmentBytes& bytes = **reinterpret_cast<BytesStream*>(stream)->bytes;
    gint64 end = endOf(stream, static_cast<gint64>(bytes.size()));
    gint64 target = whence == GMIME_STREAM_SEEK_SET   ? stream->bound_start + offset
                    : whence == GMIME_STREAM_SEEK_CUR ? stream->position + offset
                                                      : end + offset;
    if (target < stream->bound_start || target > end) return -1;
    stream->position = target;
    return target;
}

gint64 bytesLength(GMimeStream* stream) {
    const AttachmentBytes& bytes = **reinterpret_cast<BytesStream*>(stream)->bytes;
    return endOf(stream, static_cast<gint64>(bytes.size())) - stream->bound_start;
}

// Declared ahead because the definitions form a circle: the class init needs this function, which
// creates a stream, which needs the type and so the class init.
GMimeStream* bytesSubstream(GMimeStream* stream, gint64 start, gint64 end);

// Drops this stream's share of the bytes. The parent's finalizer has to run last, as it takes down
// the rest of the object.
void bytesFinalize(GObject* object) {
    delete reinterpret_cast<BytesStream*>(object)->bytes;
    bytesParent->finalize(object);
}

ssize_t refuseWrite(GMimeStream*, const char*, size_t) { return -1; }
ssize_t refuseRead(GMimeStream*, char*, size_t) { return -1; }
// Serves flush and close: nothing is buffered, and the data is let go when the last reference to
// the stream is dropped, not on close.
int nothingToDo(GMimeStream*) { return 0; }
gint64 tellPosition(GMimeStream* stream) { return stream->position; }
int resetPosition(GMimeStream* stream) {
    stream->position = stream->bound_start;
    return 0;
}

void bytesClassInit(gpointer klass, gpointer) {
    bytesParent = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = bytesFinalize;
    GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
    stream->read = bytesRead;
    stream->write = refuseWrite;
    stream->flush = nothingToDo;
    stream->close = nothingToDo;
    stream->eos = bytesEos;
    stream->reset = resetPosition;
    stream->seek = bytesSeek;
    stream->tell = tellPosition;
    stream->length = bytesLength;
    stream->substream = bytesSubstream;
}

// The static local makes the registration happen once; GObject does not allow a type name to be
// registered twice.
GType bytesStreamType() {
    static GType type = g_type_register_static_simple(GMIME_TYPE_STREAM, "MapiemuBytesStream", sizeof(StreamClass),
                                                      bytesClassInit, sizeof(BytesStream), nullptr, GTypeFlags(0));
    return type;
}

// `start` and `end` are offsets into the whole attachment. Each stream holds its own shared_ptr,
// so a substream can outlive the stream it was made from.
GMimeStream* bytesStreamWithin(const std::shared_ptr<const AttachmentBytes>& bytes, gint64 start, gint64 end) {
    auto* stream = static_cast<BytesStream*>(g_object_new(bytesStreamType(), nullptr));
    stream->bytes = new std::shared_ptr<const AttachmentBytes>(bytes);
    g_mime_stream_construct(GMIME_STREAM(stream), start, end);
    return GMIME_STREAM(stream);
}

GMimeStream* bytesSubstream(GMimeStream* stream, gint64 start, gint64 end) {
    return bytesStreamWithin(*reinterpret_cast<BytesStream*>(stream)->bytes, start, end);
}

// Appends whatever the position says, then sets the position to the string's full size. If the
// string held 5 characters beforehand, writing 3 returns 3 and leaves the position at 8.
ssize_t sinkWrite(GMimeStream* stream, const char* buffer, size_t length) {
    std::string& text = *reinterpret_cast<StringSink*>(stream)->text;
    text.append(buffer, length);
    stream->position = static_cast<gint64>(text.size());
    return static_cast<ssize_t>(length);
}

gboolean sinkEos(GMimeStream*) { return TRUE; }
// Refused, as is reset, because text already appended is not rewritten.
gint64 sinkSeek(GMimeStream*, gint64, GMimeSeekWhence) { return -1; }
gint64 sinkLength(GMimeStream* stream) {
    return static_cast<gint64>(reinterpret_cast<StringSink*>(stream)->text->size());
}
GMimeStream* sinkSubstream(GMimeStream*, gint64, gint64) { return nullptr; }
int refuseReset(GMimeStream*) { return -1; }

void sinkClassInit(gpointer klass, gpointer) {
    GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
    stream->read = refuseRead;
    stream->write = sinkWrite;
    stream->flush = nothingToDo;
    stream->close = nothingToDo;
    stream->eos = sinkEos;
    stream->reset = refuseReset;
    stream->seek = sinkSeek;
    stream->tell = tellPosition;
    stream->length = sinkLength;
    stream->substream = sinkSubstream;
}

GType stringSinkType() {
    static GType type = g_type_register_static_simple(GMIME_TYPE_STREAM, "MapiemuStringSink", sizeof(StreamClass),
                                                      sinkClassInit, sizeof(StringSink), nullptr, GTypeFlags(0));
    return type;
}

}  // namespace

GMimeStream* newBytesStream(std::shared_ptr<const AttachmentBytes> bytes) {
    gint64 size = static_cast<gint64>(bytes->size());
    return bytesStreamWithin(bytes, 0, size);
}

GMimeStream* newStringSink(std::string& text) {
    auto* stream = static_cast<StringSink*>(g_object_new(stringSinkType(), nullptr));
    stream->text = &text;
    // No upper bound, as the string grows with each write. The position starts at 0 even if the
    // string already has text, until the first write corrects it.
    g_mime_stream_construct(GMIME_STREAM(stream), 0, -1);
    return GMIME_STREAM(stream);
}

}  // namespace mapiemu
