#!/usr/bin/env bash
# The bash completion and the manual page of varnel-cli against the program itself: every option
# a command's --help names is completed for that command and described in the manual page, and
# the completion offers the catalogue's names and the value forms.
# Usage: cli_docs_test.sh VARNEL_CLI PACKAGING_DIR
set -uo pipefail
cli=$1
packaging=$2
failed=0
passed=0

check() { # description, then the command that must succeed
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

source "$packaging/completion/varnel-cli"

# Runs the completion on a command line typed up to its end; prints the offers, one a line.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    COMP_WORDBREAKS=${WORDBREAKS:-$' \t\n"\'><=;|&(:'}
    _varnel_cli
    printf '%s\n' "${COMPREPLY[@]}"
}

offers() { # line, then each word that must be offered
    local line=$1
    shift
    local got
    got=$(complete_line "$line")
    for word; do
        grep -qxF -- "$word" <<<"$got" || { echo "  \"$line\" does not offer \"$word\" (offers: $(tr '\n' ' ' <<<"$got"))"; return 1; }
    done
}

offers_only() { # line, then the exact offers
    local line=$1
    shift
    local got want
    got=$(complete_line "$line" | sort)
    want=$(printf '%s\n' "$@" | sort)
    [[ $got == "$want" ]] || { echo "  \"$line\" offers: $(tr '\n' ' ' <<<"$got")"; return 1; }
}

manual=$packaging/man/varnel-cli.1
for command in list encrypt decrypt derive mac verify check diagnose; do
    options=$("$cli" "$command" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
    check "$command --help names options" test -n "$options"
    for option in $options; do
        check "completion of $command offers $option" offers "varnel-cli $command --" "$option"
        check "manual page describes $option" grep -qF -- "${option//-/\\-}" "$manual"
    done
done

check "commands" offers_only "varnel-cli de" decrypt derive
check "library names of the catalogue" offers_only "$cli encrypt --cipher aes-256-g" aes-256-gcm aes-256-gcm-siv
check "127 cells and the command line's 8" test "$(complete_line "$cli encrypt --cipher " | sort -u | wc -l)" -eq 135
check "the command line's AEAD cells" offers "$cli decrypt --cipher aes-128-" aes-128-gcm-siv aes-128-siv
check "XChaCha20-Poly1305" offers_only "$cli encrypt --cipher xch" xchacha20-poly1305
check "XAES-256-GCM and RC4" offers "$cli encrypt --cipher " xaes-256-gcm rc4
check "check" offers_only "varnel-cli ch" check
check "MACs and digests" offers_only "$cli mac --digest SHA3-" SHA3-224 SHA3-256 SHA3-384 SHA3-512
check "SipHash" offers "$cli verify --digest S" SipHash SM3
check "decrypt input forms" offers_only "$cli decrypt --in-form " hex base64 raw
check "encrypt output forms" offers_only "$cli encrypt --out-form " hex base64 raw
check "derive methods" offers "$cli derive --method " scrypt pbkdf2 pkcs12 bytestokey random simple
check "secret forms" offers_only "$cli encrypt --key " file: env: -

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/key.hex"
# bash breaks words at ':' by default, then completes what follows it; without ':' among the
# breaks, the whole word.
check "file: path after the colon" offers_only "$cli encrypt --key file:$scratch/ke" "$scratch/key.hex"
WORDBREAKS=$' \t\n' check "file: whole word" offers_only "$cli encrypt --key file:$scratch/ke" "file:$scratch/key.hex"
touch "$scratch/gcmDecrypt128.rsp"
check "check takes files and folders" offers_only "$cli check $scratch/gcm" "$scratch/gcmDecrypt128.rsp"
export VARNEL_DOCS_TEST_VARIABLE=1
check "env: names" offers_only "$cli mac --key env:VARNEL_DOCS_TEST_V" VARNEL_DOCS_TEST_VARIABLE

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
