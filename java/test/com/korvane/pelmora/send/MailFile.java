package com.korvane.pelmora.send;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Base64;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Just enough of RFC 5322 and MIME to read back a delivered .eml: decoded
 * headers, address lists, the plain-text body and the attached files with
 * their bytes. Reading it here, apart from the product and the emulation,
 * keeps a fault shared by both from hiding itself.
 */
final class MailFile {
    /** One attached file: its name and its decoded bytes. */
    static final class Attachment {
        final String fileName;
        final byte[] data;

        Attachment(String fileName, byte[] data) {
            this.fileName = fileName;
            this.data = data;
        }
    }

    private static final Pattern ENCODED_WORD = Pattern.compile("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=");
    private static final Pattern BETWEEN_ENCODED_WORDS = Pattern.compile("(\\?=)[ \\t]+(=\\?)");

    private final Entity message;

    private MailFile(Entity message) {
        this.message = message;
    }

    static MailFile read(Path file) {
        try {
            return new MailFile(Entity.parse(new String(Files.readAllBytes(file), StandardCharsets.ISO_8859_1)));
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /** A header's value with encoded words decoded, or null when the message has none. */
    String header(String name) {
        String raw = message.headers.get(name.toLowerCase(Locale.ROOT));
        return raw == null ? null : decodeHeader(raw);
    }

    /** The mailboxes of an address header as "Display Name <address>", empty without the header. */
    List<String> addresses(String name) {
        List<String> mailboxes = new ArrayList<>();
        String value = header(name);
        if (value == null) return mailboxes;
        StringBuilder current = new StringBuilder();
        boolean quoted = false;
        for (char c : (value + ",").toCharArray()) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                if (current.toString().trim().length() > 0) mailboxes.add(current.toString().trim().replaceAll("\\s+", " "));
                current.setLength(0);
            } else {
                current.append(c);
            }
        }
        return mailboxes;
    }

    /** The first plain-text part that is not an attachment, decoded from its charset. */
    String bodyText() {
        for (Entity part : message.leaves()) {
            if (part.mediaType().equals("text/plain") && part.fileName() == null && !part.isAttachment()) {
                String charset = part.parameter("content-type", "charset");
                return new String(part.decodedContent(), charset == null ? StandardCharsets.US_ASCII : Charset.forName(charset));
            }
        }
        return null;
    }

    List<Attachment> attachments() {
        List<Attachment> attachments = new ArrayList<>();
        for (Entity part : message.leaves()) {
            if (part.isAttachment() || part.fileName() != null) {
                attachments.add(new Attachment(part.fileName(), part.decodedContent()));
            }
        }
        return attachments;
    }

    static String decodeHeader(String raw) {
        // Headers may carry raw UTF-8 as well as encoded words.
        String text = new String(raw.getBytes(StandardCharsets.ISO_8859_1), StandardCharsets.UTF_8);
        text = BETWEEN_ENCODED_WORDS.matcher(text).replaceAll("$1$2");
        Matcher word = ENCODED_WORD.matcher(text);
        StringBuilder decoded = new StringBuilder();
        while (word.find()) {
            Charset charset = Charset.forName(word.group(1).replaceAll("\\*.*", ""));
            byte[] bytes = word.group(2).equalsIgnoreCase("B")
                    ? Base64.getDecoder().decode(word.group(3))
                    : decodeQuotedPrintable(word.group(3).replace('_', ' '));
            word.appendReplacement(decoded, Matcher.quoteReplacement(new String(bytes, charset)));
        }
        word.appendTail(decoded);
        return decoded.toString();
    }

    static byte[] decodeQuotedPrintable(String text) {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c != '=') {
                bytes.write(c);
            } else if (text.startsWith("\r\n", i + 1)) {
                i += 2;
            } else if (text.startsWith("\n", i + 1)) {
                i += 1;
            } else {
                bytes.write(Integer.parseInt(text.substring(i + 1, i + 3), 16));
                i += 2;
            }
        }
        return bytes.toByteArray();
    }

    /** A message or body part: unfolded headers (names in lower case) and the raw body, one char per byte. */
    private static final class Entity {
        final Map<String, String> headers = new LinkedHashMap<>();
        final String body;
        final List<Entity> children = new ArrayList<>();

        private Entity(String headerBlock, String body) {
            this.body = body;
            String name = null;
            StringBuilder value = new StringBuilder();
            for (String line : (headerBlock + "\nEnd-Of-Headers:").split("\r?\n")) {
                if (!line.isEmpty() && (line.charAt(0) == ' ' || line.charAt(0) == '\t') && name != null) {
                    value.append(' ').append(line.trim());
                    continue;
                }
                if (name != null) headers.putIfAbsent(name, value.toString().trim());
                int colon = line.indexOf(':');
                name = colon > 0 ? line.substring(0, colon).trim().toLowerCase(Locale.ROOT) : null;
                value.setLength(0);
                if (colon > 0) value.append(line.substring(colon + 1));
            }
            if (mediaType().startsWith("multipart/")) splitParts(parameter("content-type", "boundary"));
        }

        static Entity parse(String text) {
            Matcher end = Pattern.compile("\r?\n\r?\n").matcher(text);
            if (!end.find()) return new Entity(text, "");
            return new Entity(text.substring(0, end.start()), text.substring(end.end()));
        }

        private void splitParts(String boundary) {
            if (boundary == null) return;
            String delimiter = "--" + boundary;
            String[] lines = body.split("(?<=\n)");
            StringBuilder part = null;
            for (String line : lines) {
                String bare = line.replaceAll("\r?\n$", "");
                if (bare.equals(delimiter) || bare.equals(delimiter + "--")) {
                    if (part != null) children.add(parse(part.toString().replaceAll("\r?\n$", "")));
                    part = bare.equals(delimiter) ? new StringBuilder() : null;
                    if (part == null) break;
                } else if (part != null) {
                    part.append(line);
                }
            }
        }

        List<Entity> leaves() {
            List<Entity> leaves = new ArrayList<>();
            if (children.isEmpty()) {
                leaves.add(this);
            } else {
                for (Entity child : children) leaves.addAll(child.leaves());
            }
            return leaves;
        }

        String mediaType() {
            String type = headers.getOrDefault("content-type", "text/plain");
            return type.split(";", 2)[0].trim().toLowerCase(Locale.ROOT);
        }

        boolean isAttachment() {
            String disposition = headers.get("content-disposition");
            return disposition != null && disposition.trim().toLowerCase(Locale.ROOT).startsWith("attachment");
        }

        String fileName() {
            String name = parameter("content-disposition", "filename");
            return name != null ? name : parameter("content-type", "name");
        }

        /** A parameter of a structured header, with RFC 2231 and RFC 2047 forms decoded. */
        String parameter(String headerName, String parameterName) {
            String header = headers.get(headerName);
            if (header == null) return null;
            for (String piece : header.split(";(?=(?:[^\"]*\"[^\"]*\")*[^\"]*$)")) {
                int equals = piece.indexOf('=');
                if (equals < 0) continue;
                String key = piece.substring(0, equals).trim().toLowerCase(Locale.ROOT);
                String value = piece.substring(equals + 1).trim();
                if (value.startsWith("\"") && value.endsWith("\"") && value.length() >= 2) {
                    value = value.substring(1, value.length() - 1);
                }
                if (key.equals(parameterName)) return decodeHeader(value);
                if (key.equals(parameterName + "*")) {
                    String[] parts = value.split("'", 3);
                    byte[] bytes = decodePercent(parts[2]);
                    return new String(bytes, Charset.forName(parts[0]));
                }
            }
            return null;
        }

        byte[] decodedContent() {
            String encoding = headers.getOrDefault("content-transfer-encoding", "7bit").trim().toLowerCase(Locale.ROOT);
            if (encoding.equals("base64")) return Base64.getMimeDecoder().decode(body.trim());
            if (encoding.equals("quoted-printable")) return decodeQuotedPrintable(body);
            return body.getBytes(StandardCharsets.ISO_8859_1);
        }

        private static byte[] decodePercent(String text) {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            for (int i = 0; i < text.length(); i++) {
                char c = text.charAt(i);
                if (c == '%' && i + 2 < text.length()) {
                    bytes.write(Integer.parseInt(text.substring(i + 1, i + 3), 16));
                    i += 2;
                } else {
                    bytes.write(c);
                }
            }
            return bytes.toByteArray();
        }
    }
}
