package com.korvane.pelmora.testing;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** A MAPI profile of the workstation, as {@code mapiemu profile list} shows it. */
public final class Profile {
    private final String name;
    private final boolean isDefault;
    private final List<String> services;

    private Profile(String name, boolean isDefault, List<String> services) {
        this.name = name;
        this.isDefault = isDefault;
        this.services = Collections.unmodifiableList(services);
    }

    static List<Profile> fromNative(String[] fields) {
        List<Profile> profiles = new ArrayList<>();
        for (int next = 0; next < fields.length;) {
            String name = fields[next++];
            boolean isDefault = !fields[next++].isEmpty();
            int count = Integer.parseInt(fields[next++]);
            List<String> services = new ArrayList<>();
            for (int i = 0; i < count; i++) services.add(fields[next++]);
            profiles.add(new Profile(name, isDefault, services));
        }
        return Collections.unmodifiableList(profiles);
    }

    public String name() {
        return name;
    }

    /** Whether a MAPI logon without a profile name uses this one. */
    public boolean isDefault() {
        return isDefault;
    }

    /**
     * One line per message service:
     * "MSEMS (Microsoft Exchange Server), Mailbox alice, Microsoft Exchange server EXSRV".
     */
    public List<String> services() {
        return services;
    }

    @Override
    public String toString() {
        return name + (isDefault ? " (default)" : "") + " " + services;
    }
}
