#!/usr/bin/env python3
"""Turns an X window dump (xwd, 24- or 32-bit TrueColor, ZPixmap) into a PNG,
optionally cut to a box: xwd_a_png.py DUMP PNG [X Y WIDTH HEIGHT]."""
import struct
import sys
import zlib


def leer_xwd(datos):
    campos = struct.unpack(">25I", datos[:100])
    (tam_cabecera, _version, formato, profundidad, ancho, alto, _desplazamiento, orden_bytes,
     _unidad, _orden_bits, _relleno, bits_pixel, bytes_linea, _clase, rojo, verde, azul,
     _bits_rgb, _entradas, ncolores, _ancho_ventana, _alto_ventana, _x, _y, _borde) = campos
    if formato != 2 or bits_pixel not in (24, 32) or profundidad < 24:
        raise SystemExit("xwd_a_png: only 24/32-bit ZPixmap dumps")
    inicio = tam_cabecera + ncolores * 12
    filas = []
    paso = bits_pixel // 8
    for y in range(alto):
        linea = datos[inicio + y * bytes_linea: inicio + y * bytes_linea + ancho * paso]
        fila = bytearray()
        for x in range(ancho):
            bruto = linea[x * paso:(x + 1) * paso]
            valor = int.from_bytes(bruto, "little" if orden_bytes == 0 else "big")
            fila += bytes((componente(valor, rojo), componente(valor, verde),
                           componente(valor, azul)))
        filas.append(fila)
    return ancho, alto, filas


def componente(valor, mascara):
    desplazamiento = (mascara & -mascara).bit_length() - 1
    return (valor & mascara) >> desplazamiento


def escribir_png(ruta, ancho, alto, filas):
    def bloque(tipo, contenido):
        return (struct.pack(">I", len(contenido)) + tipo + contenido +
                struct.pack(">I", zlib.crc32(tipo + contenido) & 0xFFFFFFFF))
    crudo = b"".join(b"\x00" + bytes(f) for f in filas)
    with open(ruta, "wb") as salida:
        salida.write(b"\x89PNG\r\n\x1a\n")
        salida.write(bloque(b"IHDR", struct.pack(">IIBBBBB", ancho, alto, 8, 2, 0, 0, 0)))
        salida.write(bloque(b"IDAT", zlib.compress(crudo, 9)))
        salida.write(bloque(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 7):
        raise SystemExit(__doc__)
    with open(sys.argv[1], "rb") as entrada:
        ancho, alto, filas = leer_xwd(entrada.read())
    if len(sys.argv) == 7:
        x, y, w, h = (int(v) for v in sys.argv[3:7])
        filas = [f[x * 3:(x + w) * 3] for f in filas[y:y + h]]
        ancho, alto = w, h
    escribir_png(sys.argv[2], ancho, alto, filas)


if __name__ == "__main__":
    main()
