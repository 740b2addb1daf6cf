package com.korvane.pelmora;

import java.util.OptionalInt;

/**
 * Every failure of the native library reaches Java as this exception. Its
 * text names the class of failure, the operation and, where MAPI failed, the
 * MAPI result, for example
 * {@code "Unable to logon. MAPILogonEx MAPI_E_LOGON_FAILED(80040111)"}.
 *
 * <p>The same facts are there for code: {@link #getError()} is the class of
 * failure and {@link #getMapiResult()} the HRESULT of the MAPI call that
 * failed, where one did.
 */
public class MapiException extends RuntimeException {
    private static final long serialVersionUID = 2L;

    /** The class of failure. */
    private final MapiError error;
    /** Whether a MAPI call's failure ended the operation. */
    private final boolean hasMapiResult;
    /** That call's HRESULT; 0 without one. */
    private final int mapiResult;

    /**
     * An exception with a text alone; its class is {@link MapiError#UNKNOWN}
     * and it carries no MAPI result.
     *
     * @param message the text
     */
    public MapiException(String message) {
        this(message, MapiError.UNKNOWN, OptionalInt.empty());
    }

    /**
     * An exception with its class of failure and, where MAPI failed, the result.
     *
     * @param message the text
     * @param error the class of failure; null counts as {@link MapiError#UNKNOWN}
     * @param mapiResult the HRESULT of the failed MAPI call, or empty
     */
    public MapiException(String message, MapiError error, OptionalInt mapiResult) {
        super(message);
        this.error = error == null ? MapiError.UNKNOWN : error;
        this.hasMapiResult = mapiResult != null && mapiResult.isPresent();
        this.mapiResult = hasMapiResult ? mapiResult.getAsInt() : 0;
    }

    // The native library raises its failures through this one.
    private MapiException(String message, int code, boolean hasMapiResult, int mapiResult) {
        this(message, MapiError.ofCode(code), hasMapiResult ? OptionalInt.of(mapiResult) : OptionalInt.empty());
    }

    /** @return the class of failure, never null */
    public MapiError getError() {
        return error;
    }

    /**
     * @return the HRESULT of the MAPI call whose failure ended the operation
     *     (for example {@code 0x80040111} for MAPI_E_LOGON_FAILED), or empty when
     *     the failure was not a MAPI call's
     */
    public OptionalInt getMapiResult() {
        return hasMapiResult ? OptionalInt.of(mapiResult) : OptionalInt.empty();
    }
}
