#!/usr/bin/env bash
# Builds and tests the consumer project the way a user's CI would, offline:
# in a new directory outside the source tree, with Debian's Maven, plugins
# from Debian's repository and com.korvane:pelmora and pelmora-testing from
# the file repository that the build wrote. Its tests set up their own
# workstations through the kit: no mapiemu, no -D flag, no environment.
# usage: run.sh MAVEN_REPOSITORY VERSION
set -euo pipefail
repository=$1 version=$2
work=$(mktemp -d -t pelmora-consumer-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$0")/src" "$work/"
sed "s|<pelmora.version>[^<]*</pelmora.version>|<pelmora.version>$version</pelmora.version>|" \
  "$(dirname "$0")/pom.xml" >"$work/pom.xml"

cat >"$work/settings.xml" <<EOF
<settings>
  <localRepository>$work/local-repository</localRepository>
  <offline>true</offline>
  <profiles>
    <profile>
      <id>offline</id>
      <repositories>
        <repository><id>pelmora</id><url>file://$repository</url>
          <releases><checksumPolicy>fail</checksumPolicy></releases></repository>
        <!-- Debian's repository carries no checksums; its files come from packages. -->
        <repository><id>debian</id><url>file:///usr/share/maven-repo</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases></repository>
      </repositories>
      <pluginRepositories>
        <pluginRepository><id>debian</id><url>file:///usr/share/maven-repo</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases></pluginRepository>
      </pluginRepositories>
    </profile>
  </profiles>
  <activeProfiles><activeProfile>offline</activeProfile></activeProfiles>
</settings>
EOF

cd "$work"
# Offline, yet file repositories may be read: the two above are directories.
mvn --batch-mode --offline --settings settings.xml -Daether.offline.protocols=file verify
