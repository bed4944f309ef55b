# Sourced by check_install.sh and check_package.sh: AppStream's validator, as strict as it goes
# on every release. AppStream 1.0 (Debian 13) asks for what 0.16 (Debian 12) does not know: a
# home page, which the project does not have (check_install.sh metainfo makes sure none is named),
# and a <developer> block, which 0.16 rejects as an unknown tag; both read <developer_name>, which
# 1.0 calls deprecated (check_install.sh metainfo makes sure it is there). From 1.0 on, those
# three complaints alone are shown without failing.

# True when the installed AppStream is 1.0 or later.
appstream_1_0_or_later() {
  local version
  version=$(appstreamcli --version | grep -o '[0-9][0-9.]*' | head -n 1)
  [ -n "$version" ] && [ "$(printf '%s\n' 1.0 "$version" | sort -V | head -n 1)" = 1.0 ]
}

# appstream_validate validate|validate-tree [OPTION...] PATH: appstreamcli, strict, offline.
appstream_validate() {
  local overrides=()
  if appstream_1_0_or_later; then
    overrides=(--override=url-homepage-missing=pedantic,developer-name-tag-deprecated=pedantic,developer-info-missing=pedantic)
  fi
  appstreamcli "$1" --no-net --strict "${overrides[@]}" "${@:2}"
}
