package com.korvane.pelmora.testing;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * A registry value: its type and its data as the registry's A functions give
 * them, texts in the workstation's ANSI code page (Windows-1252).
 */
public final class RegistryValue {
    public static final int REG_SZ = 1;
    public static final int REG_EXPAND_SZ = 2;
    public static final int REG_BINARY = 3;
    public static final int REG_DWORD = 4;
    public static final int REG_MULTI_SZ = 7;

    private final int type;
    private final byte[] data;

    public RegistryValue(int type, byte[] data) {
        this.type = type;
        this.data = data.clone();
    }

    public static RegistryValue string(String text) {
        return new RegistryValue(REG_SZ, terminated(text));
    }

    public static RegistryValue expandString(String text) {
        return new RegistryValue(REG_EXPAND_SZ, terminated(text));
    }

    public static RegistryValue dword(int number) {
        return new RegistryValue(REG_DWORD, new byte[] {(byte) number, (byte) (number >>> 8), (byte) (number >>> 16),
            (byte) (number >>> 24)});
    }

    public static RegistryValue binary(byte[] bytes) {
        return new RegistryValue(REG_BINARY, bytes);
    }

    public static RegistryValue multiString(String... texts) {
        ByteBuffer all = ByteBuffer.allocate(1 + Arrays.stream(texts).mapToInt(text -> terminated(text).length).sum());
        for (String text : texts) all.put(terminated(text));
        all.put((byte) 0);
        return new RegistryValue(REG_MULTI_SZ, all.array());
    }

    /** REG_SZ, REG_DWORD ... as the platform numbers them. */
    public int type() {
        return type;
    }

    public byte[] data() {
        return data.clone();
    }

    /** The text of a REG_SZ or REG_EXPAND_SZ value, up to its terminating zero. */
    public String asString() {
        if (type != REG_SZ && type != REG_EXPAND_SZ) throw new IllegalStateException("not a text value: " + this);
        int end = 0;
        while (end < data.length && data[end] != 0) end++;
        return new String(data, 0, end, Workstation.ANSI);
    }

    public int asDword() {
        if (type != REG_DWORD || data.length != 4) throw new IllegalStateException("not a REG_DWORD value: " + this);
        return (data[0] & 0xFF) | (data[1] & 0xFF) << 8 | (data[2] & 0xFF) << 16 | (data[3] & 0xFF) << 24;
    }

    public List<String> asStrings() {
        if (type != REG_MULTI_SZ) throw new IllegalStateException("not a REG_MULTI_SZ value: " + this);
        List<String> texts = new ArrayList<>();
        int start = 0;
        for (int i = 0; i < data.length; i++) {
            if (data[i] != 0) continue;
            if (i == start) break;
            texts.add(new String(data, start, i - start, Workstation.ANSI));
            start = i + 1;
        }
        return texts;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof RegistryValue && ((RegistryValue) other).type == type
                && Arrays.equals(((RegistryValue) other).data, data);
    }

    @Override
    public int hashCode() {
        return 31 * type + Arrays.hashCode(data);
    }

    @Override
    public String toString() {
        switch (type) {
            case REG_SZ:
                return "REG_SZ " + asString();
            case REG_EXPAND_SZ:
                return "REG_EXPAND_SZ " + asString();
            case REG_DWORD:
                return data.length == 4 ? "REG_DWORD 0x" + Integer.toHexString(asDword()) : "REG_DWORD " + hex();
            case REG_MULTI_SZ:
                return "REG_MULTI_SZ " + asStrings();
            default:
                return "type " + type + " " + hex();
        }
    }

    private String hex() {
        StringBuilder text = new StringBuilder();
        for (byte b : data) text.append(String.format("%02X", b));
        return text.toString();
    }

    /** The text in the ANSI code page with its terminating zero; a character it lacks is refused, not turned into "?". */
    private static byte[] terminated(String text) {
        try {
            ByteBuffer encoded = Workstation.ANSI.newEncoder()
                    .onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT)
                    .encode(CharBuffer.wrap(text));
            byte[] bytes = new byte[encoded.remaining() + 1];
            encoded.get(bytes, 0, encoded.remaining());
            return bytes;
        } catch (CharacterCodingException e) {
            throw new IllegalArgumentException("the text cannot be written in Windows-1252: " + text, e);
        }
    }
}
