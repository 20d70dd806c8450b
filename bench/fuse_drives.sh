# Drives served through FUSE for bench/run.sh, sourced by it: exFAT through exfat-fuse and NTFS through
# ntfs-3g, each on an image file in $work, and a folder of $work shared over SSH through sshfs from an
# SSH server of the bench's own on 127.0.0.1. Root only, as mounting is.
#   mount_fuse_drive KIND MOUNT_POINT    (KIND: exfat, ntfs or sshfs)
#   unmount_fuse_drive MOUNT_POINT

fuse_pids=()
fuse_loop=

mount_fuse_drive() {
    local kind=$1 at=$2
    mkdir -p "$at"
    case $kind in
    exfat | ntfs)
        local image=$work/fuse-$kind.img
        # Room for every run of a case, each into a folder of its own: exFAT gives each small file 32 KiB.
        rm -f "$image" && truncate -s 4G "$image"
        if [ "$kind" = exfat ]; then
            mkfs.exfat "$image" >/dev/null
            # exfat-fuse serves block devices only, as a stick is one.
            fuse_loop=$(losetup -f --show "$image")
            mount.exfat-fuse "$fuse_loop" "$at" 2>/dev/null
        else
            mkntfs -q -F -f "$image" >/dev/null 2>&1
            ntfs-3g "$image" "$at"
        fi ;;
    sshfs) mount_ssh_share "$work/fuse-share" "$at" ;;
    *) echo "unknown FUSE drive $kind" >&2; return 2 ;;
    esac
    [ "$(stat -f -c %t "$at")" = 65735546 ] ||
        { echo "$kind did not mount on $at" >&2; return 1; }
}

unmount_fuse_drive() {
    umount "$1" 2>/dev/null || umount -l "$1"
    local pid
    for pid in "${fuse_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    fuse_pids=()
    if [ -n "$fuse_loop" ]; then losetup -d "$fuse_loop"; fuse_loop=; fi
}

# An SSH server on a free port of 127.0.0.1 with keys of its own, key login only, and sshfs on it.
mount_ssh_share() {
    local folder=$1 at=$2 keys=$work/ssh-keys port
    rm -rf "$keys" && mkdir -p "$keys" "$folder" /run/sshd
    ssh-keygen -q -t ed25519 -N '' -f "$keys/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$keys/user_key"
    cp "$keys/user_key.pub" "$keys/authorized_keys"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$keys/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $keys/host_key
AuthorizedKeysFile $keys/authorized_keys
PidFile none
UsePAM no
StrictModes no
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers $(id -un)
Subsystem sftp internal-sftp
EOF
    /usr/sbin/sshd -D -e -f "$keys/sshd_config" 2>"$keys/sshd.log" &
    fuse_pids+=($!)
    for _ in $(seq 50); do grep -q "Server listening" "$keys/sshd.log" && break; sleep 0.1; done
    sshfs "$(id -un)@127.0.0.1:$folder" "$at" -F /dev/null -o "IdentityFile=$keys/user_key,IdentitiesOnly=yes,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR,port=$port"
}
