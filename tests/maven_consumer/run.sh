#!/usr/bin/env bash
# Builds and tests the consumer project the way a user's CI would, offline:
# in a new directory outside the source tree, with Debian's Maven, plugins
# from Debian's repository and com.korvane:pelmora from the file repository
# that the build wrote.
# usage: run.sh MAVEN_REPOSITORY MAPIEMU VERSION
set -euo pipefail
repository=$1 mapiemu=$2 version=$3
work=$(mktemp -d -t pelmora-consumer-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$0")/pom.xml" "$(dirname "$0")/src" "$work/"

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

export MAPIEMU_ROOT=$work/workstation
"$mapiemu" init
"$mapiemu" mailbox add EXSRV alice "Alice Archer"
"$mapiemu" profile add Alice --exchange EXSRV alice

cd "$work"
# Offline, yet file repositories may be read: the two above are directories.
mvn --batch-mode --offline --settings settings.xml -Daether.offline.protocols=file -Dpelmora.version="$version" \
  "-DargLine=-Dpelmora.native.cache=$work/native-cache -Dexpected.pelmora.version=$version" verify
