/* Preloaded by bench/run: the syncs that make the output durable return at once, so that the
   conversion can be timed without the wait for the disk, which cp does not have either. */
int fsync(int Fd)
{
    (void)Fd;
    return 0;
}

int fdatasync(int Fd)
{
    (void)Fd;
    return 0;
}
